#include "encode/ConvertFrameToArgb.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <vector>

namespace {

struct PixelCase {
  const char* what;
  std::uint16_t r, g, b, a;
  int divide;
  std::uint32_t expected;
};

std::uint32_t ConvertOne(const PixelCase& c) {
  const std::uint16_t pixel[4] = {c.r, c.g, c.b, c.a};
  std::uint32_t word = 0xDEADBEEF;
  ConvertFrameToArgb(pixel, 1, 1, c.divide, &word);
  return word;
}

// Channel values are checked through R with G = B = 0 and A = 1.0, division
// off, so each row shows one channel's quantisation.
constexpr std::uint32_t Red(std::uint32_t channel) { return 0xFF000000u | channel << 16; }

const PixelCase kPixelCases[] = {
    {"1.0 gives 255", 0x3C00, 0, 0, 0x3C00, 0, Red(255)},
    {"0.5 gives 128", 0x3800, 0, 0, 0x3C00, 0, Red(128)},
    {"+0.0 gives 0", 0x0000, 0, 0, 0x3C00, 0, Red(0)},
    {"-0.0 gives 0", 0x8000, 0, 0, 0x3C00, 0, Red(0)},
    {"0x1804 is the last 0", 0x1804, 0, 0, 0x3C00, 0, Red(0)},
    {"0x1805 is the first 1", 0x1805, 0, 0, 0x3C00, 0, Red(1)},
    {"0x3BFB is 254", 0x3BFB, 0, 0, 0x3C00, 0, Red(254)},
    {"0x3BFC is the first 255", 0x3BFC, 0, 0, 0x3C00, 0, Red(255)},
    {"0x9E06 gives 0", 0x9E06, 0, 0, 0x3C00, 0, Red(0)},
    {"65504 saturates", 0x7BFF, 0, 0, 0x3C00, 0, Red(255)},
    // Outside the 8-bit range the channel saturates instead of wrapping.
    {"0x9E07 saturates at 0", 0x9E07, 0, 0, 0x3C00, 0, Red(0)},
    {"-1.0 saturates at 0", 0xBC00, 0, 0, 0x3C00, 0, Red(0)},
    {"+infinity saturates at 255", 0x7C00, 0, 0, 0x3C00, 0, Red(255)},
    {"-infinity saturates at 0", 0xFC00, 0, 0, 0x3C00, 0, Red(0)},
    {"NaN gives 0", 0x7E00, 0, 0, 0x3C00, 0, Red(0)},
    {"opaque white, division off", 0x3C00, 0x3C00, 0x3C00, 0x3C00, 0, 0xFFFFFFFF},
    {"opaque white, division on", 0x3C00, 0x3C00, 0x3C00, 0x3C00, 1, 0xFFFFFFFF},
    {"half alpha, division on", 0x3400, 0x3000, 0x0000, 0x3800, 1, 0x80804000},
    {"half alpha, division off", 0x3400, 0x3000, 0x0000, 0x3800, 0, 0x80402000},
    {"any nonzero flag divides", 0x3400, 0x3000, 0x0000, 0x3800, -7, 0x80804000},
    {"zero alpha is not divided", 0x3C00, 0x3800, 0x0000, 0x0000, 1, 0x00FF8000},
    {"negative zero alpha is not divided", 0x3C00, 0x3800, 0x0000, 0x8000, 1, 0x00FF8000},
    {"alpha above 1", 0x3C00, 0x3C00, 0x3C00, 0x4000, 1, 0xFF808080},
    {"smallest alpha", 0x0001, 0x0000, 0x0000, 0x0001, 1, 0x00FF0000},
    {"signs of small values", 0x8100, 0x0000, 0x0000, 0x8400, 1, 0x00400000},
    // R is exactly A / 2, but R times the rounded reciprocal falls short of 0.5.
    {"reciprocal, not quotient", 0x3520, 0x3520, 0x3520, 0x3920, 1, 0xA37F7F7F},
    // r x 255 rounds up to 169.5 in binary32 before the 0.5 is added.
    {"rounding before the 0.5", 0x2A2E, 0x2A2E, 0x2A2E, 0x2CA6, 1, 0x13AAAAAA},
    {"huge quotient saturates", 0x7800, 0x0000, 0x0000, 0x0001, 1, 0x00FF0000},
    {"NaN alpha gives a zero word", 0x3C00, 0x3800, 0x3400, 0x7E00, 1, 0x00000000},
};

TEST(ConvertFrameToArgb, PixelCases) {
  for (const PixelCase& c : kPixelCases) {
    EXPECT_EQ(ConvertOne(c), c.expected) << c.what << std::hex << ": got 0x" << ConvertOne(c);
  }
}

TEST(ConvertFrameToArgb, KeepsPixelOrderRowByRow) {
  // 3 x 2 frame, each pixel a distinct red level; the words come out in the
  // frame's own order, top row first, nothing flipped.
  const std::uint16_t levels[6] = {0x0000, 0x2C00, 0x3000, 0x3400, 0x3800, 0x3C00};
  std::vector<std::uint16_t> frame;
  for (std::uint16_t level : levels) frame.insert(frame.end(), {level, 0, 0, 0x3C00});
  std::vector<std::uint32_t> words(6, 0);
  ConvertFrameToArgb(frame.data(), 3, 2, 0, words.data());
  const std::uint32_t expected[6] = {Red(0), Red(16), Red(32), Red(64), Red(128), Red(255)};
  for (int i = 0; i < 6; ++i) EXPECT_EQ(words[i], expected[i]) << i;
}

TEST(ConvertFrameToArgb, EmptyOrNegativeSizesWriteNothing) {
  const std::uint16_t pixel[4] = {0x3C00, 0x3C00, 0x3C00, 0x3C00};
  const int sizes[][2] = {{0, 1}, {1, 0}, {0, 0}, {-1, 1}, {1, -1}, {-5, -5}};
  for (const auto& size : sizes) {
    std::uint32_t words[4] = {0, 0, 0, 0};
    ConvertFrameToArgb(pixel, size[0], size[1], 1, words);
    for (std::uint32_t w : words) EXPECT_EQ(w, 0u) << size[0] << "x" << size[1];
  }
}

}  // namespace
