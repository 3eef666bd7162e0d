#include "host/core/FolderSavePath.h"

#include <gtest/gtest.h>

#include "host/core/MessageText.h"

namespace {

TEST(FolderSavePath, TheWarningSaysWhereTheFramesGo) {
  struct Case {
    std::u16string savePath;
    std::u16string_view numberFormat;
    std::u16string_view warning;
  };
  const Case cases[] = {
      {u"C:\\out", u"_%05d",
       u"the save path \"C:\\out\" is a folder; the frames go beside it, as C:\\out_00000, "
       u"C:\\out_00001, ..."},
      // A folder's name with a dot: the number goes before it, as for a file.
      {u"D:\\renders\\v1.2", u"-%d",
       u"the save path \"D:\\renders\\v1.2\" is a folder; the frames go beside it, as "
       u"D:\\renders\\v1-0.2, D:\\renders\\v1-1.2, ..."},
      // Every frame under one name.
      {u"C:\\out", u"",
       u"the save path \"C:\\out\" is a folder; the frames go beside it, as C:\\out"},
      {u"C:\\out", u"%s",
       u"the save path \"C:\\out\" is a folder; the plug-in can name no frame "
       u"file from it"},
  };
  for (const Case& c : cases)
    EXPECT_EQ(Utf8(FolderSavePathWarning(c.savePath, c.numberFormat)), Utf8(c.warning));
}

}  // namespace
