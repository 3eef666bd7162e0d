#include "naming/SavePathParts.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "naming/FrameNumberFormat.h"

namespace {

// The parts are about 9 KiB; the heap keeps them out of the test's stack and
// lets AddressSanitizer see their edges.
std::unique_ptr<SavePathParts> Split(const std::u16string& savePath,
                                     FrameNameReason expected = FrameNameReason::named) {
  auto parts = std::make_unique<SavePathParts>();
  EXPECT_EQ(SplitSavePath(savePath.c_str(), parts.get()), expected);
  return parts;
}

std::u16string FramePath(const std::u16string& savePath, const std::u16string& format, int index) {
  auto parts = Split(savePath);
  char16_t numberText[kFileNamePartCapacity];
  EXPECT_EQ(FormatFrameNumber(format, index, numberText, kFileNamePartCapacity),
            FrameNumberResult::formatted);
  EXPECT_TRUE(ComposeFramePath(parts.get(), numberText));
  return parts->path;
}

struct FramePathCase {
  std::u16string savePath;
  std::u16string format;
  int index;
  std::u16string framePath;
};

TEST(FramePath, NumberGoesBeforeTheExtensionOfTheFileName) {
  const std::u16string byDefault = u"_%05d";
  const FramePathCase cases[] = {
      {u"D:\\seq\\shot.png", byDefault, 0, u"D:\\seq\\shot_00000.png"},
      {u"D:\\seq\\shot.png", byDefault, 1, u"D:\\seq\\shot_00001.png"},
      {u"D:\\seq\\shot.png", byDefault, 2, u"D:\\seq\\shot_00002.png"},
      {u"shot.png", byDefault, 0, u"shot_00000.png"},
      {u"D:\\seq\\shot", byDefault, 3, u"D:\\seq\\shot_00003"},
      {u"D:\\my.seq\\shot", byDefault, 3, u"D:\\my.seq\\shot_00003"},
      {u"D:\\seq\\shot.final.png", byDefault, 3, u"D:\\seq\\shot.final_00003.png"},
      {u"D:\\seq\\shot.", byDefault, 3, u"D:\\seq\\shot_00003."},
      {u"D:/seq/shot.png", byDefault, 3, u"D:/seq/shot_00003.png"},
      {u"D:/my.seq/shot", byDefault, 3, u"D:/my_00003.seq/shot"},
      {u"D:\\seq\\shot.png", byDefault, 100000, u"D:\\seq\\shot_100000.png"},
      {u"D:\\seq\\shot.png", u"-%03d", 7, u"D:\\seq\\shot-007.png"},
      {u"D:\\seq\\shot.png", u"-%03d", 1234, u"D:\\seq\\shot-1234.png"},
      {u"D:\\seq\\shot.png", u"%d", 12, u"D:\\seq\\shot12.png"},
      {u"D:\\seq\\shot.png", u"", 0, u"D:\\seq\\shot.png"},
      {u"D:\\seq\\shot.png", u"", 9, u"D:\\seq\\shot.png"},
      {u"D:\\seq\\shot.png", u"frame", 0, u"D:\\seq\\shotframe.png"},
      {u"D:\\seq\\shot.png", u"frame", 9, u"D:\\seq\\shotframe.png"},
      // Only an extension after the last backslash: an empty base name.
      {u"D:\\seq\\.png", byDefault, 0, u"D:\\seq\\_00000.png"},
      {u".png", byDefault, 1, u"_00001.png"},
      // An empty save path: the number text alone.
      {u"", byDefault, 0, u"_00000"},
      {u"", byDefault, 1, u"_00001"},
      {u"D:\\seq\\", byDefault, 4, u"D:\\seq\\_00004"},
      {u"\\\\server\\share\\連番.png", byDefault, 5, u"\\\\server\\share\\連番_00005.png"},
  };
  for (const FramePathCase& c : cases) {
    SCOPED_TRACE(testing::Message() << testing::PrintToString(c.savePath) << " frame " << c.index);
    EXPECT_EQ(FramePath(c.savePath, c.format, c.index), c.framePath);
  }
}

TEST(SplitSavePath, DirectoryBaseNameAndExtension) {
  auto parts = Split(u"D:\\my.seq\\shot.final.png");
  EXPECT_EQ(parts->fileNameStart, 10u);
  EXPECT_EQ(std::u16string(parts->path), u"D:\\my.seq\\shot.final");
  EXPECT_EQ(std::u16string(parts->baseName), u"shot.final");
  EXPECT_EQ(std::u16string(parts->extension), u".png");

  parts = Split(u"D:/my.seq/shot");
  EXPECT_EQ(parts->fileNameStart, 0u);
  EXPECT_EQ(std::u16string(parts->baseName), u"D:/my");
  EXPECT_EQ(std::u16string(parts->extension), u".seq/shot");
}

// The limits: what fits is kept whole, one character more refuses the job.
TEST(SplitSavePath, RefusesPartsThatCannotBeHeldWhole) {
  const std::u16string directory = u"D:\\seq\\";

  // The length sits in the directory part, which has no limit of its own.
  const std::u16string deepDirectory = std::u16string(4095 - 9, u'd') + u"\\shot.png";
  ASSERT_EQ(deepDirectory.size(), 4095u);
  Split(deepDirectory);
  Split(deepDirectory + u"g",
        FrameNameReason::savePathTooLong);  // 4096: the extension would be cut
  Split(u"d" + deepDirectory, FrameNameReason::savePathTooLong);

  const std::u16string longestBase(259, u'b');
  auto parts = Split(directory + longestBase + u".png");
  EXPECT_EQ(std::u16string(parts->baseName), longestBase);
  Split(directory + longestBase + u"b.png", FrameNameReason::baseNameTooLong);
  // No extension: the whole name is the base.
  Split(directory + longestBase + u"b", FrameNameReason::baseNameTooLong);

  const std::u16string longestExtension = u"." + std::u16string(258, u'e');
  parts = Split(directory + u"shot" + longestExtension);
  EXPECT_EQ(std::u16string(parts->extension), longestExtension);
  Split(directory + u"shot" + longestExtension + u"e", FrameNameReason::extensionTooLong);
}

TEST(ComposeFramePath, PathOverTheLimitIsAFailureNotACutName) {
  // A directory part of 4085 characters leaves room for a file name of 10.
  const std::u16string directory = std::u16string(4084, u'd') + u"\\";
  auto parts = Split(directory + u"shot");
  EXPECT_TRUE(ComposeFramePath(parts.get(), u"_00000"));
  EXPECT_EQ(std::u16string(parts->path), directory + u"shot_00000");
  EXPECT_EQ(std::u16string(parts->path).size(), 4095u);

  EXPECT_FALSE(ComposeFramePath(parts.get(), u"_000000"));
  EXPECT_EQ(std::u16string(parts->path), directory);  // no cut file name is left

  // Composing again after a failure starts from the same directory part.
  EXPECT_TRUE(ComposeFramePath(parts.get(), u"_1"));
  EXPECT_EQ(std::u16string(parts->path), directory + u"shot_1");
}

}  // namespace
