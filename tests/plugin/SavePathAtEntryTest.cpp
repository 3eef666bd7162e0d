#include "plugin/SavePathAtEntry.h"

#include <gtest/gtest.h>

#include <string>

namespace {

TEST(DependsOnCurrentFolder, RelativePathsDoAndFullOnesDoNot) {
  struct Case {
    std::u16string path;
    bool dependsOnCurrentFolder;
  };
  const Case cases[] = {
      {u"shot.png", true},
      {u"seq\\shot.png", true},
      {u"..\\seq\\shot.png", true},
      {u"\\seq\\shot.png", true},  // the current drive's root
      {u"/seq/shot.png", true},
      {u"D:shot.png", true},  // drive D's current folder
      {u"z:seq\\shot.png", true},
      {u"", true},
      {u"D:\\seq\\shot.png", false},
      {u"d:/seq/shot.png", false},
      {u"\\\\server\\share\\shot.png", false},
      {u"\\\\?\\D:\\seq\\shot.png", false},
      {u"//server/share/shot.png", false},
      {u"1:\\seq\\shot.png", true},  // no drive letter
  };
  for (const Case& c : cases) {
    EXPECT_EQ(DependsOnCurrentFolder(c.path), c.dependsOnCurrentFolder)
        << std::string(c.path.begin(), c.path.end());
  }
}

}  // namespace
