#include "host/core/DemoClip.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <limits>
#include <vector>

namespace {

float Half(std::uint16_t h) {  // the clip holds only finite, non-negative values
  const int exponent = h >> 10 & 0x1F;
  const int mantissa = h & 0x3FF;
  return exponent == 0 ? std::ldexp(static_cast<float>(mantissa), -24)
                       : std::ldexp(static_cast<float>(mantissa + 1024), exponent - 25);
}

std::vector<std::uint16_t> Render(int frame, int frameCount, int width, int height) {
  std::vector<std::uint16_t> pixels(static_cast<std::size_t>(width) * height * 4, 0xFFFF);
  RenderDemoFrame(frame, frameCount, width, height, pixels.data());
  return pixels;
}

TEST(DemoClip, IsDeterministicAndAnimated) {
  EXPECT_EQ(Render(5, 24, 64, 36), Render(5, 24, 64, 36));
  EXPECT_NE(Render(0, 24, 64, 36), Render(5, 24, 64, 36));
  EXPECT_NE(Render(5, 24, 64, 36), Render(17, 24, 64, 36));
}

// What makes the clip a test of the divide option: premultiplied colour,
// alpha everywhere from 0 to 1 with much in between, colour above 1, a
// fully transparent border.
TEST(DemoClip, IsPremultipliedSemiTransparentAndBrighterThanOne) {
  const int width = 96, height = 54;
  for (int frame : {0, 7, 12, 23}) {
    const std::vector<std::uint16_t> pixels = Render(frame, 24, width, height);
    int partlyTransparent = 0, aboveOne = 0;
    for (int y = 0; y < height; ++y) {
      for (int x = 0; x < width; ++x) {
        const std::uint16_t* p = &pixels[(static_cast<std::size_t>(y) * width + x) * 4];
        const float a = Half(p[3]);
        ASSERT_LE(p[3], 0x3C00) << "alpha within 0..1 at " << x << "," << y;
        for (int c = 0; c < 3; ++c) {
          ASSERT_LT(p[c], 0x7C00) << "finite and not negative";
          // Straight colour is at most 3; rounding to binary16 adds a little.
          ASSERT_LE(Half(p[c]), 3.0f * a * 1.002f + 1e-7f) << x << "," << y;
          if (Half(p[c]) > 1.0f) ++aboveOne;
        }
        if (a > 0.0f && a < 1.0f) ++partlyTransparent;
        if (x == 0 || y == 0 || x == width - 1 || y == height - 1) {
          ASSERT_EQ(p[3], 0) << "transparent border at " << x << "," << y;
        }
      }
    }
    EXPECT_GT(partlyTransparent, width * height / 2) << frame;
    EXPECT_GT(aboveOne, 0) << frame;
  }
}

TEST(DemoClip, FillsExactlyTheFrameAndToleratesOneFrameClips) {
  std::vector<std::uint16_t> pixels(3 * 2 * 4 + 4, 0xABCD);
  RenderDemoFrame(0, 1, 3, 2, pixels.data());
  for (std::size_t i = 24; i < pixels.size(); ++i) EXPECT_EQ(pixels[i], 0xABCD);
  RenderDemoFrame(0, 0, 0, 2, pixels.data());  // nothing to draw, nothing touched
  EXPECT_EQ(pixels[24], 0xABCD);
}

// Independent decoding by the textbook formula, for non-NaN patterns.
double DecodeHalf(std::uint16_t h) {
  const int exponent = (h >> 10) & 0x1F;
  const int mantissa = h & 0x3FF;
  double magnitude;
  if (exponent == 0) magnitude = std::ldexp(mantissa, -24);
  else if (exponent == 31) magnitude = std::numeric_limits<double>::infinity();
  else magnitude = std::ldexp(mantissa + 1024, exponent - 25);
  return (h & 0x8000) ? -magnitude : magnitude;
}

bool IsNanPattern(std::uint16_t h) { return (h & 0x7C00) == 0x7C00 && (h & 0x3FF) != 0; }

TEST(FloatToHalf, EveryBinary16ValueComesBackAsItself) {
  for (std::uint32_t h = 0; h <= 0xFFFF; ++h) {
    if (IsNanPattern(static_cast<std::uint16_t>(h))) continue;
    const float value = static_cast<float>(DecodeHalf(static_cast<std::uint16_t>(h)));
    ASSERT_EQ(FloatToHalf(value), h) << "pattern " << std::hex << h;
  }
}

// The value halfway between two neighbours goes to the one with the even
// pattern; a hair above or below goes to the nearer one. This covers the
// subnormals, the step into the normals and the carry into the next exponent.
TEST(FloatToHalf, RoundsToNearestWithTiesToEven) {
  for (std::uint32_t h = 0; h < 0x7BFF; ++h) {
    const double low = DecodeHalf(static_cast<std::uint16_t>(h));
    const double high = DecodeHalf(static_cast<std::uint16_t>(h + 1));
    const float middle = static_cast<float>((low + high) / 2);  // exact in binary32
    const std::uint16_t even = (h & 1) ? static_cast<std::uint16_t>(h + 1) : h;
    ASSERT_EQ(FloatToHalf(middle), even) << "between " << std::hex << h << " and " << h + 1;
    ASSERT_EQ(FloatToHalf(std::nextafter(middle, 0.0f)), h) << std::hex << h;
    ASSERT_EQ(FloatToHalf(std::nextafter(middle, 1e9f)), h + 1) << std::hex << h;
    ASSERT_EQ(FloatToHalf(-middle), even | 0x8000) << std::hex << h;
  }
}

TEST(FloatToHalf, OutOfRangeTinyAndSpecialValues) {
  struct Case {
    float value;
    std::uint16_t expected;
  };
  const Case cases[] = {
      {65519.996f, 0x7BFF},  // below the overflow point
      {65520.0f, 0x7C00},    // halfway to 65536: infinity
      {1e30f, 0x7C00},
      {-1e30f, 0xFC00},
      {std::numeric_limits<float>::infinity(), 0x7C00},
      {0x1p-25f, 0x0000},  // half the smallest: even, zero
      {std::nextafter(0x1p-25f, 1.0f), 0x0001},
      {0x1p-26f, 0x0000},
      {std::numeric_limits<float>::denorm_min(), 0x0000},
      {-0.0f, 0x8000},
      {-0x1p-30f, 0x8000},  // sign kept when it underflows
  };
  for (const Case& c : cases) EXPECT_EQ(FloatToHalf(c.value), c.expected) << c.value;
  EXPECT_TRUE(IsNanPattern(FloatToHalf(std::numeric_limits<float>::quiet_NaN())));
  EXPECT_TRUE(IsNanPattern(FloatToHalf(-std::numeric_limits<float>::quiet_NaN())));
}

}  // namespace
