#include "host/core/SettingsReading.h"

#include <gtest/gtest.h>

#include "host/core/MessageText.h"

namespace {

TEST(SettingsReading, ThePlugInsTextInEnglishOrNothing) {
  struct Case {
    std::u16string_view text;
    std::optional<std::u16string_view> english;
  };
  const Case cases[] = {
      {u"連番追加書式: _%05d, RGBをAで割る: 1", u"number format \"_%05d\", divide RGB by A: on"},
      {u"連番追加書式: , RGBをAで割る: 0", u"number format \"\", divide RGB by A: off"},
      // A format that holds the second label is read to the last one.
      {u"連番追加書式: a, RGBをAで割る: 1, RGBをAで割る: 0",
       u"number format \"a, RGBをAで割る: 1\", divide RGB by A: off"},
      {u"something else", std::nullopt},
      {u"", std::nullopt},
  };
  for (const Case& c : cases) {
    const std::optional<std::u16string> english = SettingsTextInEnglish(c.text);
    ASSERT_EQ(english.has_value(), c.english.has_value()) << Utf8(c.text);
    if (english) {
      EXPECT_EQ(Utf8(*english), Utf8(*c.english));
    }
  }
}

}  // namespace
