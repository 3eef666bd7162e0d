// Exact decoding of IEEE 754 binary16 bit patterns to binary32.
#pragma once

#include <array>
#include <bit>
#include <cstdint>
#include <limits>

// Power of two for each 5-bit exponent field e: 2^(max(e, 1) - 25). Entry 0
// scales zeros and subnormals, entries 1 to 30 normal numbers; entry 31 is
// never read. Constant data, so decoding writes nothing and is reentrant.
inline constexpr std::array<float, 32> kBinary16Scale = [] {
  std::array<float, 32> table{};
  for (int e = 0; e < 32; ++e) {
    const int power = (e < 1 ? 1 : e) - 25;
    table[e] = std::bit_cast<float>(static_cast<std::uint32_t>(power + 127) << 23);
  }
  return table;
}();

// Every product below is exact in binary32: a mantissa of at most 11 bits
// times a power of two that stays in the normal range.
inline float HalfToFloat(std::uint16_t h) {
  const unsigned exponent = (h >> 10) & 0x1F;
  const unsigned mantissa = h & 0x3FF;
  float magnitude;
  if (exponent == 0) {
    magnitude = static_cast<float>(mantissa) * kBinary16Scale[0];
  } else if (exponent == 31) {
    magnitude = mantissa == 0 ? std::numeric_limits<float>::infinity()
                              : std::numeric_limits<float>::quiet_NaN();
  } else {
    magnitude = static_cast<float>(mantissa + 1024) * kBinary16Scale[exponent];
  }
  return (h & 0x8000) ? -magnitude : magnitude;
}
