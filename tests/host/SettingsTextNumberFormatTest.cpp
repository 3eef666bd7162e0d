#include "host/SettingsTextNumberFormat.h"

#include <gtest/gtest.h>

#include <optional>
#include <string>

namespace {

std::string Narrow(const std::u16string& text) { return {text.begin(), text.end()}; }

TEST(SettingsTextNumberFormat, ReadsTheFormatAsTyped) {
  struct Case {
    std::u16string text;
    std::optional<std::u16string> format;
  };
  const Case cases[] = {
      {u"連番追加書式: _%05d, RGBをAで割る: 1", u"_%05d"},
      {u"連番追加書式: -%03d, RGBをAで割る: 0", u"-%03d"},
      {u"連番追加書式: , RGBをAで割る: 1", u""},
      // The format itself may hold the divide label, or look like the end.
      {u"連番追加書式: a, RGBをAで割る: 1, RGBをAで割る: 0", u"a, RGBをAで割る: 1"},
      {u"連番追加書式: %d, RGBをAで割る: x, RGBをAで割る: -1", u"%d, RGBをAで割る: x"},
      {u"連番追加書式: %% 連番追加書式: , RGBをAで割る: 1", u"%% 連番追加書式: "},
      // Not the plug-in's settings text: nothing to go by.
      {u"", std::nullopt},
      {u"(none)", std::nullopt},
      {u"連番追加書式: _%05d", std::nullopt},
      {u"連番追加書式: _%05d, RGBをAで割る: ", std::nullopt},
      {u"連番追加書式: _%05d, RGBをAで割る: on", std::nullopt},
      {u"連番追加書式: _%05d, RGBをAで割る: 1 ", std::nullopt},
      {u"連番追加書式:_%05d, RGBをAで割る: 1", std::nullopt},
      {u" 連番追加書式: _%05d, RGBをAで割る: 1", std::nullopt},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(NumberFormatOfSettingsText(c.text), c.format) << Narrow(c.text);
  }
}

TEST(SettingsTextNumberFormat, TheSettingsTextWinsThenTheCommandLineThenTheDefault) {
  const std::u16string shown = u"連番追加書式: -%03d, RGBをAで割る: 1";
  EXPECT_EQ(NumberFormatOfExport(shown, u"%d"), u"-%03d");
  EXPECT_EQ(NumberFormatOfExport(shown, std::nullopt), u"-%03d");
  EXPECT_EQ(NumberFormatOfExport(u"(none)", u"%d"), u"%d");
  EXPECT_EQ(NumberFormatOfExport(std::nullopt, u""), u"");
  EXPECT_EQ(NumberFormatOfExport(std::nullopt, std::nullopt), u"_%05d");
}

}  // namespace
