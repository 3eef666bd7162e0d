#include "host/core/MessageText.h"

#include <gtest/gtest.h>

namespace {

TEST(ProgressLine, ShowsBarCountShareAndRate) {
  constexpr std::string_view kHanded = "frames handed to the plug-in";
  EXPECT_EQ(FormatProgressLine(12, 48, 3.0, kHanded),
            "[######------------------] 12/48 frames handed to the plug-in  25%    4.0 frames/s");
  EXPECT_EQ(FormatProgressLine(0, 48, 0.0, kHanded),
            "[------------------------]  0/48 frames handed to the plug-in   0%");
  EXPECT_EQ(FormatProgressLine(48, 48, 2.0, "frames written"),
            "[########################] 48/48 frames written 100%   24.0 frames/s");
  EXPECT_EQ(FormatProgressLine(0, 0, 0.0, kHanded),
            "[########################] 0/0 frames handed to the plug-in 100%");
}

TEST(SystemMessage, InsertsAreFilledAndTheTextIsOneLine) {
  struct Case {
    std::u16string_view message;
    std::u16string_view filled;
  };
  const Case cases[] = {
      {u"Bad EXE format for %1.\r\n", u"Bad EXE format for \"x.auo2\"."},
      {u"%1 is not a valid Win32 application.\r\n",
       u"\"x.auo2\" is not a valid Win32 application."},
      {u"The file %1!s! and %12 differ by 100%%.%0 never shown",
       u"The file \"x.auo2\" and \"x.auo2\" differ by 100%."},
      {u"Two lines\r\nof text.%nAnd a third.  \r\n", u"Two lines of text. And a third."},
      {u"Access is denied.\r\n", u"Access is denied."},
      {u"Ends in a lone %", u"Ends in a lone %"},
  };
  for (const Case& c : cases)
    EXPECT_EQ(FilledSystemMessage(c.message, u"\"x.auo2\""), c.filled) << Utf8(c.message);
}

}  // namespace
