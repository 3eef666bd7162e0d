#include "host/HalfFloat.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <limits>

namespace {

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
