#include "host/core/MessageText.h"

#include <gtest/gtest.h>

namespace {

TEST(ProgressLine, ShowsBarCountShareAndRate) {
  EXPECT_EQ(FormatProgressLine(12, 48, 3.0),
            "[######------------------] 12/48  25%    4.0 frames/s");
  EXPECT_EQ(FormatProgressLine(0, 48, 0.0), "[------------------------]  0/48   0%");
  EXPECT_EQ(FormatProgressLine(48, 48, 2.0),
            "[########################] 48/48 100%   24.0 frames/s");
  EXPECT_EQ(FormatProgressLine(0, 0, 0.0), "[########################] 0/0 100%");
}

}  // namespace
