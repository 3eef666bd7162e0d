#include "encode/HalfToFloat.h"

#include <gtest/gtest.h>

#include <bit>
#include <cmath>
#include <cstdint>

namespace {

// An independent decoding in double precision, straight from the binary16
// definition, without the scale table.
double ReferenceBinary16(std::uint16_t h) {
  const int sign = h >> 15;
  const int exponent = (h >> 10) & 0x1F;
  const int mantissa = h & 0x3FF;
  double magnitude;
  if (exponent == 0) {
    magnitude = std::ldexp(static_cast<double>(mantissa), -24);
  } else if (exponent == 31) {
    magnitude = mantissa == 0 ? INFINITY : NAN;
  } else {
    magnitude = std::ldexp(static_cast<double>(mantissa + 1024), exponent - 25);
  }
  return sign ? -magnitude : magnitude;
}

TEST(HalfToFloat, EveryBitPatternDecodesExactly) {
  for (std::uint32_t h = 0; h <= 0xFFFF; ++h) {
    const float decoded = HalfToFloat(static_cast<std::uint16_t>(h));
    const double expected = ReferenceBinary16(static_cast<std::uint16_t>(h));
    if (std::isnan(expected)) {
      EXPECT_TRUE(std::isnan(decoded)) << std::hex << h;
    } else {
      EXPECT_EQ(static_cast<double>(decoded), expected) << std::hex << h;
      EXPECT_EQ(std::signbit(decoded), std::signbit(expected)) << std::hex << h;
    }
  }
}

TEST(HalfToFloat, NamedValues) {
  EXPECT_EQ(std::bit_cast<std::uint32_t>(HalfToFloat(0x8000)), 0x80000000u);  // -0.0
  EXPECT_EQ(HalfToFloat(0x8001), -std::ldexp(1.0f, -24));
  EXPECT_EQ(HalfToFloat(0x0001), std::ldexp(1.0f, -24));
  EXPECT_EQ(HalfToFloat(0x3C00), 1.0f);
  EXPECT_EQ(HalfToFloat(0x7BFF), 65504.0f);
  EXPECT_EQ(HalfToFloat(0x7C00), INFINITY);
  EXPECT_EQ(HalfToFloat(0xFC00), -INFINITY);
}

TEST(HalfToFloat, ScaleTableHoldsThePowersOfTwo) {
  EXPECT_EQ(std::bit_cast<std::uint32_t>(kBinary16Scale[0]), 0x33800000u);
  EXPECT_EQ(std::bit_cast<std::uint32_t>(kBinary16Scale[1]), 0x33800000u);
  EXPECT_EQ(std::bit_cast<std::uint32_t>(kBinary16Scale[15]), 0x3A800000u);
  EXPECT_EQ(std::bit_cast<std::uint32_t>(kBinary16Scale[25]), 0x3F800000u);
  EXPECT_EQ(std::bit_cast<std::uint32_t>(kBinary16Scale[30]), 0x42000000u);
  EXPECT_EQ(std::bit_cast<std::uint32_t>(kBinary16Scale[31]), 0x42800000u);
}

}  // namespace
