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
    EXPECT_TRUE(pattern.splits);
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

TEST(OutputFilePattern, ASavePathThePluginCannotSplitMatchesNothing) {
  // The plug-in writes no frame for these, so no file can be one of theirs.
  for (const std::u16string& savePath : {u"Z:\\" + std::u16string(4100, u'a') + u".png",
                                         u"Z:\\seq\\" + std::u16string(260, u'a') + u".png"}) {
    const OutputFilePattern pattern = OutputFilePatternFor(savePath);
    EXPECT_FALSE(pattern.splits);
    EXPECT_FALSE(MatchesOutputFilePattern(pattern, u"shot_00000.png"));
    EXPECT_FALSE(MatchesOutputFilePattern(pattern, u""));
  }
}

}  // namespace
