#include "host/WrittenFrameFiles.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

using Names = std::vector<std::u16string>;

TEST(WrittenFrameFiles, OnlyTheExportsOwnNamesThatItCreatedOrChanged) {
  const Names frameNames = {u"shot_00000.png", u"shot_00001.png", u"shot_00002.png",
                            u"shot_00003.png"};
  // The folder before and after: shot_00000 is new, shot_00001 rewritten,
  // shot_00002 a stale file left alone (an abort before it), shot_00003
  // never written; shot_b_* belong to another export that ran meanwhile,
  // and shot.png is an older export's with an empty number format.
  const FileSnapshot before = {
      {u"shot_00001.png", 100},
      {u"shot_00002.png", 100},
      {u"shot_b_00000.png", 100},
      {u"shot.png", 100},
  };
  const FileSnapshot after = {
      {u"shot_00000.png", 200},   {u"shot_00001.png", 200},   {u"shot_00002.png", 100},
      {u"shot_b_00000.png", 200}, {u"shot_b_00001.png", 200}, {u"shot.png", 100},
  };
  EXPECT_EQ(WrittenFrameFiles(frameNames, before, after),
            (Names{u"shot_00000.png", u"shot_00001.png"}));
}

TEST(WrittenFrameFiles, KeepsTheOrderOfTheNames) {
  const Names frameNames = {u"shot-2.png", u"shot-9.png", u"shot-10.png"};
  const FileSnapshot after = {{u"shot-10.png", 1}, {u"shot-2.png", 1}, {u"shot-9.png", 1}};
  EXPECT_EQ(WrittenFrameFiles(frameNames, {}, after), frameNames);
}

TEST(WrittenFrameFiles, AFileGoneAfterTheExportWasNotWritten) {
  // Removed meanwhile, or never there: a stale entry in `before` alone.
  const FileSnapshot before = {{u"shot_00000.png", 100}};
  EXPECT_EQ(WrittenFrameFiles({u"shot_00000.png"}, before, {}), Names{});
}

}  // namespace
