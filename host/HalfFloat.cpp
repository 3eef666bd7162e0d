#include "host/HalfFloat.h"

#include <bit>

std::uint16_t FloatToHalf(float value) {
  const std::uint32_t bits = std::bit_cast<std::uint32_t>(value);
  const std::uint16_t sign = static_cast<std::uint16_t>((bits >> 16) & 0x8000u);
  const std::uint32_t magnitude = bits & 0x7FFFFFFFu;

  if (magnitude > 0x7F800000u) return sign | 0x7E00u;   // NaN
  if (magnitude >= 0x477FF000u) return sign | 0x7C00u;  // 65520 and up round to infinity

  const int exponent = static_cast<int>(magnitude >> 23) - 127;
  std::uint32_t mantissa = (magnitude & 0x7FFFFFu) | 0x800000u;  // with its leading bit
  int shift;  // bits of the 24-bit mantissa that do not fit in the result
  std::uint32_t resultBase;
  if (exponent >= -14) {
    // Normal: 10 mantissa bits stay; the rounding carry may step the
    // exponent, which the addition below handles by itself.
    shift = 13;
    resultBase = static_cast<std::uint32_t>(exponent + 15) << 10;
    mantissa &= 0x7FFFFFu;
  } else {
    // Subnormal or zero: the value is counted in units of 2^-24.
    shift = -exponent - 1;        // 14 at 2^-15, growing as the value shrinks
    if (shift > 24) return sign;  // below half the smallest subnormal, zero included
    resultBase = 0;
  }
  const std::uint32_t kept = mantissa >> shift;
  const std::uint32_t rest = mantissa & ((1u << shift) - 1u);
  const std::uint32_t half = 1u << (shift - 1);
  std::uint32_t result = resultBase + kept;
  if (rest > half || (rest == half && (kept & 1u))) ++result;
  return static_cast<std::uint16_t>(sign | result);
}
