#include "host/core/JsonText.h"

#include <gtest/gtest.h>

#include <string>

#include "host/core/MessageText.h"

namespace {

// Both come from the one UTF-8 encoder: they differ in what JSON escapes
// and in the surrogate without its partner, which has no UTF-8 form.
TEST(JsonText, StringsEscapeWhatJsonNeedsAndAreUtf8LikeAllTheHostsText) {
  struct Case {
    const char* what;
    std::u16string text;
    std::string json;
    std::string utf8;
  };
  const Case cases[] = {
      {"empty", u"", "\"\"", ""},
      {"plain", u"shot_00000.png", "\"shot_00000.png\"", "shot_00000.png"},
      {"a Windows path", u"Z:\\out\\shot.png", "\"Z:\\\\out\\\\shot.png\"", "Z:\\out\\shot.png"},
      {"quotes", u"say \"hi\"", "\"say \\\"hi\\\"\"", "say \"hi\""},
      {"short escapes", u"\b\f\n\r\t", "\"\\b\\f\\n\\r\\t\"", "\b\f\n\r\t"},
      {"other control characters", std::u16string(u"\0\x01\x1f", 3), "\"\\u0000\\u0001\\u001f\"",
       std::string("\0\x01\x1f", 3)},
      {"not control characters", u"\x7f/", "\"\x7f/\"", "\x7f/"},
      {"two-byte UTF-8", u"é", "\"\xc3\xa9\"", "\xc3\xa9"},
      {"three-byte UTF-8", u"連番", "\"\xe9\x80\xa3\xe7\x95\xaa\"", "\xe9\x80\xa3\xe7\x95\xaa"},
      {"the last BMP character", u"\xffff", "\"\xef\xbf\xbf\"", "\xef\xbf\xbf"},
      {"a surrogate pair: four bytes", u"\U0001F600.png", "\"\xf0\x9f\x98\x80.png\"",
       "\xf0\x9f\x98\x80.png"},
      {"the last code point", u"\U0010FFFF", "\"\xf4\x8f\xbf\xbf\"", "\xf4\x8f\xbf\xbf"},
      {"a high surrogate alone",
       u"a\xd800"
       "b",
       "\"a\\ud800b\"",
       "a\xef\xbf\xbd"
       "b"},
      {"a high surrogate at the end", u"a\xdbff", "\"a\\udbff\"", "a\xef\xbf\xbd"},
      {"a low surrogate alone", u"\xdc00", "\"\\udc00\"", "\xef\xbf\xbd"},
      {"a pair the wrong way round", u"\xdc00\xd800", "\"\\udc00\\ud800\"",
       "\xef\xbf\xbd\xef\xbf\xbd"},
      {"two high surrogates, then a low", u"\xd800\xd83d\xde00", "\"\\ud800\xf0\x9f\x98\x80\"",
       "\xef\xbf\xbd\xf0\x9f\x98\x80"},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(JsonString(c.text), c.json) << c.what;
    EXPECT_EQ(Utf8(c.text), c.utf8) << c.what;
  }
}

}  // namespace
