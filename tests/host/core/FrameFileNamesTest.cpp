#include "host/core/FrameFileNames.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <initializer_list>
#include <optional>
#include <string>
#include <utility>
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

std::vector<bool> HandedOut(std::initializer_list<int> frames, int frameCount) {
  std::vector<bool> handedOut(static_cast<std::size_t>(frameCount), false);
  for (const int frame : frames) handedOut[static_cast<std::size_t>(frame)] = true;
  return handedOut;
}

std::u16string Shot(int frame) {
  std::u16string digits = u"0000" + std::u16string(1, static_cast<char16_t>(u'0' + frame));
  return u"shot_" + digits + u".png";
}

// Times on the folder's clock: the start marker at 100, the end one at 200.
const CallWindow kCall = {100, 200};

TEST(CountFrameFiles, SaysWhatChangedDuringTheCallAtTheExportsOwnNames) {
  struct Case {
    const char* what;
    std::vector<bool> handedOut;
    FileSnapshot before, after;
    CallWindow window;
    std::function<bool(const std::u16string&)> isOwnFile;
    Names written, byAnother;
    int framesWritten, firstFrameWithoutFile;
  };
  const auto notShot3 = [](const std::u16string& name) { return name != Shot(3); };
  const Case cases[] = {
      {"every frame written",
       HandedOut({0, 1, 2}, 3),
       {},
       {{Shot(0), 150}, {Shot(1), 150}, {Shot(2), 200}},
       kCall,
       nullptr,
       {Shot(0), Shot(1), Shot(2)},
       {},
       3,
       -1},
      // A stale file of an earlier export, written before the start marker,
      // is no file of this export, even at a frame it handed out.
      {"a stale file",
       HandedOut({0, 1, 2}, 3),
       {},
       {{Shot(0), 150}, {Shot(1), 99}, {Shot(2), 150}},
       kCall,
       nullptr,
       {Shot(0), Shot(2)},
       {},
       2,
       1},
      // The start marker's own tick counts as during the call: a file
      // system with a coarse clock gives both the same time.
      {"in the start marker's tick",
       HandedOut({0}, 1),
       {},
       {{Shot(0), 100}},
       kCall,
       nullptr,
       {Shot(0)},
       {},
       1,
       -1},
      // Another program at the names: after the call ended, at a frame the
      // host did not hand out, or an image this export did not make.
      {"another program's files",
       HandedOut({0, 1, 2, 3}, 5),
       {},
       {{Shot(0), 150}, {Shot(1), 201}, {Shot(3), 150}, {Shot(4), 150}},
       kCall,
       notShot3,
       {Shot(0)},
       {Shot(1), Shot(3), Shot(4)},
       1,
       1},
      // The folder deleted under the export: nothing is there to count.
      {"the folder gone",
       HandedOut({0, 1, 2}, 3),
       {{Shot(0), 50}},
       {},
       {100, std::nullopt},
       nullptr,
       {},
       {},
       0,
       0},
      // No marker could be made: what changed is told by the snapshots.
      {"without markers",
       HandedOut({0, 1, 2}, 3),
       {{Shot(0), 50}, {Shot(1), 50}},
       {{Shot(0), 50}, {Shot(1), 300}, {Shot(2), 300}},
       {},
       nullptr,
       {Shot(1), Shot(2)},
       {},
       2,
       0},
      {"no frames", {}, {}, {{Shot(0), 150}}, kCall, nullptr, {}, {}, 0, -1},
  };
  for (const Case& c : cases) {
    const FrameFileCounts counts =
        CountFrameFiles(u"Z:\\seq\\shot.png", u"_%05d", static_cast<int>(c.handedOut.size()),
                        c.handedOut, c.before, c.after, c.window, c.isOwnFile);
    EXPECT_EQ(counts.written, c.written) << c.what;
    EXPECT_EQ(counts.byAnotherProgram, c.byAnother) << c.what;
    EXPECT_EQ(counts.framesWritten, c.framesWritten) << c.what;
    EXPECT_EQ(counts.firstFrameWithoutFile, c.firstFrameWithoutFile) << c.what;
  }
}

TEST(CountFrameFiles, FramesThatShareANameShareItsFile) {
  // No conversion: every frame's name is shot.png, written once for all,
  // and handed out for all once any of them was.
  const FileSnapshot after = {{u"shot.png", 150}};
  const FrameFileCounts counts = CountFrameFiles(u"Z:\\seq\\shot.png", u"", 3, HandedOut({0, 1}, 3),
                                                 {}, after, kCall, nullptr);
  EXPECT_EQ(counts.written, Names{u"shot.png"});
  EXPECT_EQ(counts.framesWritten, 2);
  EXPECT_EQ(counts.firstFrameWithoutFile, -1);
}

TEST(CountFrameFiles, FilesOfAnotherExportBesideItAreNotAtItsNames) {
  const FileSnapshot after = {{u"shot_b_00000.png", 150}, {Shot(0), 150}};
  const FrameFileCounts counts = CountFrameFiles(u"Z:\\seq\\shot.png", u"_%05d", 1,
                                                 HandedOut({0}, 1), {}, after, kCall, nullptr);
  EXPECT_EQ(counts.written, Names{Shot(0)});
  EXPECT_EQ(counts.byAnotherProgram, Names{});
}

TEST(CountFrameFiles, NamesThatNamingRefusesHoldNoFile) {
  // A refused format names no frame; a save path that does not split, none.
  const FileSnapshot after = {{u"shot_%s.png", 150}};
  for (const auto& [savePath, format] :
       {std::pair<std::u16string, std::u16string>{u"Z:\\seq\\shot.png", u"_%s"},
        {u"Z:\\seq\\" + std::u16string(260, u'a') + u".png", u"_%05d"}}) {
    const FrameFileCounts counts =
        CountFrameFiles(savePath, format, 2, HandedOut({}, 2), {}, after, kCall, nullptr);
    EXPECT_EQ(counts.written, Names{});
    EXPECT_EQ(counts.firstFrameWithoutFile, 0);
  }
}

}  // namespace
