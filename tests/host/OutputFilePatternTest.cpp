#include "host/OutputFilePattern.h"

#include <gtest/gtest.h>

namespace {

TEST(OutputFilePattern, SplitsLikeTheFrameNames) {
  struct Case {
    std::u16string savePath, directory, baseName, extension;
  };
  const Case cases[] = {
      {u"Z:\\out\\demo\\shot.png", u"Z:\\out\\demo\\", u"shot", u".png"},
      {u"Z:\\my.seq\\shot", u"Z:\\my.seq\\", u"shot", u""},
      {u"Z:\\seq\\shot.final.png", u"Z:\\seq\\", u"shot.final", u".png"},
      {u"shot.png", u"", u"shot", u".png"},
      {u"Z:\\seq\\.png", u"Z:\\seq\\", u"", u".png"},
  };
  for (const Case& c : cases) {
    const OutputFilePattern pattern = OutputFilePatternFor(c.savePath);
    EXPECT_EQ(pattern.directory, c.directory);
    EXPECT_EQ(pattern.baseName, c.baseName);
    EXPECT_EQ(pattern.extension, c.extension);
  }
}

TEST(OutputFilePattern, MatchesFrameFilesOnly) {
  const OutputFilePattern pattern = OutputFilePatternFor(u"Z:\\seq\\shot.png");
  EXPECT_TRUE(MatchesOutputFilePattern(pattern, u"shot_00000.png"));
  EXPECT_TRUE(MatchesOutputFilePattern(pattern, u"shot-7.png"));
  EXPECT_TRUE(MatchesOutputFilePattern(pattern, u"shot.png"));  // an empty number format
  EXPECT_FALSE(MatchesOutputFilePattern(pattern, u"shot_00000.jpg"));
  EXPECT_FALSE(MatchesOutputFilePattern(pattern, u"take_00000.png"));
  EXPECT_FALSE(MatchesOutputFilePattern(pattern, u"shot"));
  EXPECT_FALSE(MatchesOutputFilePattern(pattern, u"sh.png"));
}

TEST(OutputFilePattern, OrdersFramesByTheirNumber) {
  const OutputFilePattern pattern = OutputFilePatternFor(u"Z:\\seq\\take2.png");
  // Each name comes before the next; the 2 of the base name is not counted.
  const std::u16string inOrder[] = {
      u"take2.png",       u"take2_0.png",    u"take2_00001.png", u"take2-2.png",
      u"take2_9.png",     u"take2_10.png",   u"take2_00011.png", u"take2_99999.png",
      u"take2_100000.png", u"take2_123456789012345678901.png",
  };
  for (std::size_t i = 0; i + 1 < std::size(inOrder); ++i) {
    EXPECT_TRUE(ComesBeforeInFrameOrder(pattern, inOrder[i], inOrder[i + 1])) << i;
    EXPECT_FALSE(ComesBeforeInFrameOrder(pattern, inOrder[i + 1], inOrder[i])) << i;
  }
  EXPECT_FALSE(ComesBeforeInFrameOrder(pattern, u"take2_7.png", u"take2_7.png"));
}

}  // namespace
