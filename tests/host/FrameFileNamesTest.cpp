#include "host/FrameFileNames.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

namespace {

using Names = std::vector<std::u16string>;

std::string Narrow(const std::u16string& text) { return {text.begin(), text.end()}; }

TEST(FrameFileNames, NamesExactlyTheFetchedFramesWithTheExportsFormat) {
  struct Case {
    const char* what;
    std::u16string savePath;
    std::u16string numberFormat;
    std::vector<int> frames;
    Names names;
  };
  const Case cases[] = {
      {"the default format",
       u"Z:\\seq\\shot.png",
       u"_%05d",
       {0, 1, 2},
       {u"shot_00000.png", u"shot_00001.png", u"shot_00002.png"}},
      // Only the frames handed out: an abort after frame 1, a gap.
      {"some frames only",
       u"Z:\\seq\\shot.png",
       u"_%05d",
       {0, 1, 7},
       {u"shot_00000.png", u"shot_00001.png", u"shot_00007.png"}},
      {"in frame order, each once",
       u"Z:\\seq\\shot.png",
       u"-%d",
       {10, 2, 9, 2},
       {u"shot-2.png", u"shot-9.png", u"shot-10.png"}},
      {"no frames", u"Z:\\seq\\shot.png", u"_%05d", {}, {}},
      {"a format of the user's", u"Z:\\seq\\shot.png", u" #%x%%", {255}, {u"shot #ff%.png"}},
      {"a number wider than the width",
       u"Z:\\seq\\shot.png",
       u"_%05d",
       {123456},
       {u"shot_123456.png"}},
      // Every frame to one name: the file is named once.
      {"no conversion", u"Z:\\seq\\shot.png", u"frame", {0, 1, 2}, {u"shotframe.png"}},
      {"an empty format", u"Z:\\seq\\shot.png", u"", {0, 1}, {u"shot.png"}},
      {"no extension", u"Z:\\my.seq\\shot", u"_%05d", {3}, {u"shot_00003"}},
      {"the last dot starts the extension",
       u"Z:\\seq\\shot.final.png",
       u"_%d",
       {4},
       {u"shot.final_4.png"}},
      {"no folder", u"shot.png", u"_%d", {5}, {u"shot_5.png"}},
      {"non-ASCII names", u"Z:\\出力\\連番.png", u"_%03d", {1}, {u"連番_001.png"}},
      // What the plug-in refuses to name, it does not write.
      {"a refused format", u"Z:\\seq\\shot.png", u"_%s", {0, 1}, {}},
      {"two conversions", u"Z:\\seq\\shot.png", u"%d%d", {0}, {}},
      {"a number text too long to hold", u"Z:\\seq\\shot.png", u"%0300d", {0}, {}},
      {"a save path too long to split",
       u"Z:\\" + std::u16string(4100, u'a') + u".png",
       u"_%05d",
       {0},
       {}},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(FrameFileNames(c.savePath, c.numberFormat, c.frames), c.names) << c.what;
  }
}

TEST(FrameFileNames, AnotherExportIntoTheSameFolderHasNoneOfTheseNames) {
  // shot.png and shot_b.png side by side: every file of the one matches the
  // other's shot*.png, but no number of the one gives a name of the other.
  const std::vector<int> frames = {0, 1, 2, 3, 4, 5, 6, 7, 8, 9};
  const Names shot = FrameFileNames(u"Z:\\seq\\shot.png", u"_%05d", frames);
  const Names shotB = FrameFileNames(u"Z:\\seq\\shot_b.png", u"_%05d", frames);
  ASSERT_EQ(shot.size(), frames.size());
  ASSERT_EQ(shotB.size(), frames.size());
  for (const std::u16string& name : shotB) {
    EXPECT_EQ(std::find(shot.begin(), shot.end(), name), shot.end()) << Narrow(name);
    EXPECT_EQ(name.rfind(u"shot_b_", 0), 0u) << Narrow(name);
  }
}

}  // namespace
