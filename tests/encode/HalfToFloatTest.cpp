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

// The edges of each exponent range as binary32 bit patterns, taken from
// numpy's float16, so the reference above is not the only judge.
struct NamedValue {
  const char* what;
  std::uint16_t half;
  std::uint32_t single;
};

const NamedValue kNamedValues[] = {
    {"+0", 0x0000, 0x00000000},
    {"-0", 0x8000, 0x80000000},
    {"smallest subnormal", 0x0001, 0x33800000},
    {"smallest negative subnormal", 0x8001, 0xB3800000},
    {"largest subnormal", 0x03FF, 0x387FC000},
    {"smallest normal", 0x0400, 0x38800000},
    {"just below 1", 0x3BFF, 0x3F7FE000},
    {"1", 0x3C00, 0x3F800000},
    {"just above 1", 0x3C01, 0x3F802000},
    {"-2", 0xC000, 0xC0000000},
    {"largest finite", 0x7BFF, 0x477FE000},
    {"most negative finite", 0xFBFF, 0xC77FE000},
    {"+infinity", 0x7C00, 0x7F800000},
    {"-infinity", 0xFC00, 0xFF800000},
};

TEST(HalfToFloat, NamedValues) {
  for (const NamedValue& v : kNamedValues) {
    EXPECT_EQ(std::bit_cast<std::uint32_t>(HalfToFloat(v.half)), v.single) << v.what;
  }
}

}  // namespace
