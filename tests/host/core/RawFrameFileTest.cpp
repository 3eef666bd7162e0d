#include "host/core/RawFrameFile.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <cstdio>
#include <memory>
#include <vector>

namespace {

struct FileCloser {
  void operator()(std::FILE* file) const { std::fclose(file); }
};
using TempFile = std::unique_ptr<std::FILE, FileCloser>;

TempFile FileWithBytes(const std::vector<std::uint8_t>& bytes) {
  TempFile file(std::tmpfile());
  if (!bytes.empty()) std::fwrite(bytes.data(), 1, bytes.size(), file.get());
  std::fflush(file.get());
  return file;
}

std::string Narrow(const std::u16string& text) { return {text.begin(), text.end()}; }

// Three 2 x 1 frames; byte b of frame f holds f * 16 + b, so a frame read
// from the wrong offset or a byte-swapped word shows.
TEST(RawFrameFile, ReadsEachFrameFromItsOffsetAsLittleEndianWords) {
  std::vector<std::uint8_t> bytes;
  for (int frame = 0; frame < 3; ++frame)
    for (int b = 0; b < 16; ++b) bytes.push_back(static_cast<std::uint8_t>(frame * 16 + b));
  TempFile file = FileWithBytes(bytes);

  const RawFrameFileCheck check = CheckRawFrameFile(file.get(), 2, 1, -1);
  ASSERT_TRUE(check.ok) << Narrow(check.error);
  EXPECT_EQ(check.frames.frameCount, 3);
  EXPECT_EQ(check.frames.frameBytes, 16u);

  std::uint16_t pixels[8];
  for (int frame : {2, 0, 1}) {  // out of order: every read seeks
    ASSERT_TRUE(ReadRawFrame(check.frames, frame, pixels));
    EXPECT_EQ(pixels[0], (frame * 16 + 1) << 8 | frame * 16);
    EXPECT_EQ(pixels[7], (frame * 16 + 15) << 8 | (frame * 16 + 14));
  }
  EXPECT_FALSE(ReadRawFrame(check.frames, 3, pixels));
  EXPECT_FALSE(ReadRawFrame(check.frames, -1, pixels));
}

TEST(RawFrameFile, RefusesFilesThatDoNotHoldTheFramesAskedFor) {
  struct Case {
    std::size_t bytes;
    int width, height, requiredFrames;
    const char16_t* reason;
  };
  const Case cases[] = {
      {0, 2, 1, -1, u"it is empty: it holds no frames"},
      {40, 2, 1, -1, u"40 bytes, is not a whole number"},
      {48, 2, 2, -1, u"not a whole number of 2 x 2 frames of 32 bytes"},
      {48, 2, 1, 4, u"holds 3 frames of 2 x 1, fewer than the 4 asked for"},
  };
  for (const Case& c : cases) {
    TempFile file = FileWithBytes(std::vector<std::uint8_t>(c.bytes));
    const RawFrameFileCheck check =
        CheckRawFrameFile(file.get(), c.width, c.height, c.requiredFrames);
    EXPECT_FALSE(check.ok) << c.bytes;
    EXPECT_NE(check.error.find(c.reason), std::u16string::npos) << Narrow(check.error);
  }
  TempFile exact = FileWithBytes(std::vector<std::uint8_t>(48));
  EXPECT_TRUE(CheckRawFrameFile(exact.get(), 2, 1, 3).ok);
}

TEST(RawFrameFile, WrittenFramesReadBack) {
  TempFile file(std::tmpfile());
  const std::uint16_t first[] = {0x3C00, 0x3800, 0x0000, 0x3C00, 1, 2, 3, 4};
  const std::uint16_t second[] = {5, 6, 7, 8, 0x7BFF, 0x8000, 0xFC00, 0x7E00};
  // A frame of 1 x 2 HF64 pixels is 16 bytes, written as the clip writes them.
  ASSERT_EQ(std::fwrite(first, 1, sizeof first, file.get()), sizeof first);
  ASSERT_EQ(std::fwrite(second, 1, sizeof second, file.get()), sizeof second);
  std::fflush(file.get());
  const RawFrameFileCheck check = CheckRawFrameFile(file.get(), 1, 2, -1);
  ASSERT_TRUE(check.ok);
  ASSERT_EQ(check.frames.frameCount, 2);
  std::uint16_t pixels[8];
  ASSERT_TRUE(ReadRawFrame(check.frames, 1, pixels));
  EXPECT_TRUE(std::equal(pixels, pixels + 8, second));
}

}  // namespace
