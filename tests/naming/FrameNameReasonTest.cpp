#include "naming/FrameNameReason.h"

#include <gtest/gtest.h>

#include <set>
#include <string>

namespace {

constexpr FrameNameReason kEveryReason[] = {
    FrameNameReason::named,
    FrameNameReason::savePathTooLong,
    FrameNameReason::baseNameTooLong,
    FrameNameReason::extensionTooLong,
    FrameNameReason::refusedNumberFormat,
    FrameNameReason::characterNotAllowed,
    FrameNameReason::componentNotAllowed,
    FrameNameReason::numberTextTooLong,
    FrameNameReason::framePathTooLong,
    FrameNameReason::deviceName,
};

// Scripts tell the reasons apart by their tokens, people by their texts,
// and a host finds every refusal of a name again from the last error.
TEST(FrameNameReason, EachReasonHasItsOwnTokenTextAndANamingError) {
  std::set<std::string_view> tokens;
  std::set<std::u16string> texts;
  for (const FrameNameReason reason : kEveryReason) {
    EXPECT_TRUE(tokens.insert(FrameNameReasonToken(reason)).second);
    EXPECT_TRUE(texts.insert(FrameNameReasonText(reason)).second);
    if (reason == FrameNameReason::named) {
      EXPECT_EQ(SystemErrorOfFrameNameReason(reason), 0u);
    } else {
      EXPECT_TRUE(IsFrameNamingError(SystemErrorOfFrameNameReason(reason)));
    }
  }
  EXPECT_EQ(SystemErrorOfFrameNameReason(FrameNameReason::framePathTooLong), 206u);
  EXPECT_EQ(SystemErrorOfFrameNameReason(FrameNameReason::componentNotAllowed), 123u);
  EXPECT_FALSE(IsFrameNamingError(5));  // access denied is the disk's to explain
}

}  // namespace
