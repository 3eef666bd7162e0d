// The baseline vector kernel: SSE2 only, which every x86-64 CPU has. There is
// no F16C here, so binary16 is decoded with integer operations, exactly as
// HalfToFloat does it: the mantissa (with its leading bit for normal numbers)
// as a float times the power of two of its exponent field.
#include <emmintrin.h>

#include "encode/ConvertKernelVectorParts.h"
#include "encode/ConvertKernels.h"

namespace {

// Four binary16 values, zero-extended into 32-bit lanes, to binary32.
__m128 DecodeBinary16(__m128i h) {
  const __m128i exponent = _mm_and_si128(_mm_srli_epi32(h, 10), _mm_set1_epi32(0x1F));
  const __m128i mantissa = _mm_and_si128(h, _mm_set1_epi32(0x3FF));
  const __m128i isZeroOrSubnormal = _mm_cmpeq_epi32(exponent, _mm_setzero_si128());
  // Zeros and subnormals share the power of exponent field 1 and have no
  // leading mantissa bit: 2^(max(e, 1) - 25) is the float with exponent bits
  // max(e, 1) + 102.
  const __m128i leadingBit = _mm_andnot_si128(isZeroOrSubnormal, _mm_set1_epi32(0x400));
  const __m128i clampedExponent = _mm_sub_epi32(exponent, isZeroOrSubnormal);
  const __m128 power =
      _mm_castsi128_ps(_mm_slli_epi32(_mm_add_epi32(clampedExponent, _mm_set1_epi32(102)), 23));
  const __m128 magnitude = _mm_mul_ps(_mm_cvtepi32_ps(_mm_or_si128(mantissa, leadingBit)), power);
  // Exponent field 31: infinity for mantissa 0, otherwise a quiet NaN.
  const __m128i isSpecial = _mm_cmpeq_epi32(exponent, _mm_set1_epi32(31));
  const __m128i isInfinity = _mm_cmpeq_epi32(mantissa, _mm_setzero_si128());
  const __m128i special = _mm_or_si128(_mm_set1_epi32(0x7F800000),
                                       _mm_andnot_si128(isInfinity, _mm_set1_epi32(0x00400000)));
  const __m128i bits = _mm_or_si128(_mm_and_si128(isSpecial, special),
                                    _mm_andnot_si128(isSpecial, _mm_castps_si128(magnitude)));
  const __m128i sign = _mm_slli_epi32(_mm_and_si128(h, _mm_set1_epi32(0x8000)), 16);
  return _mm_castsi128_ps(_mm_or_si128(bits, sign));
}

// times 255, plus 0.5, truncated, saturated to 0..255. maxps returns its
// second operand when the first is a NaN, so a NaN gives 0.
__m128i QuantiseChannels(__m128 value) {
  const __m128 t = _mm_add_ps(_mm_mul_ps(value, _mm_set1_ps(255.0f)), _mm_set1_ps(0.5f));
  const __m128 clamped = _mm_min_ps(_mm_max_ps(t, _mm_setzero_ps()), _mm_set1_ps(255.0f));
  return _mm_cvttps_epi32(clamped);
}

// Four pixels per step: two loads of two pixels each, split into one
// 32-bit-lane vector per channel.
template <bool divide>
void ConvertFourPixels(const std::uint16_t* pixels, std::uint32_t* destination) {
  const __m128i pixels01 = _mm_loadu_si128(reinterpret_cast<const __m128i*>(pixels));
  const __m128i pixels23 = _mm_loadu_si128(reinterpret_cast<const __m128i*>(pixels + 8));
  // R0 R2 G0 G2 B0 B2 A0 A2 and R1 R3 G1 G3 B1 B3 A1 A3
  const __m128i low = _mm_unpacklo_epi16(pixels01, pixels23);
  const __m128i high = _mm_unpackhi_epi16(pixels01, pixels23);
  // R0 R1 R2 R3 G0 G1 G2 G3 and B0 B1 B2 B3 A0 A1 A2 A3
  const __m128i redGreen = _mm_unpacklo_epi16(low, high);
  const __m128i blueAlpha = _mm_unpackhi_epi16(low, high);
  const __m128i zero = _mm_setzero_si128();

  const __m128 a = DecodeBinary16(_mm_unpackhi_epi16(blueAlpha, zero));
  __m128 r = DecodeBinary16(_mm_unpacklo_epi16(redGreen, zero));
  __m128 g = DecodeBinary16(_mm_unpackhi_epi16(redGreen, zero));
  __m128 b = DecodeBinary16(_mm_unpacklo_epi16(blueAlpha, zero));
  if (divide && !AllFactorsAreOne(_mm_unpackhi_epi64(blueAlpha, blueAlpha))) {
    // Divide by 1 where alpha compares equal to 0 (-0 does, a NaN does not):
    // the factor is then exactly 1, and no division by zero is raised.
    const __m128 one = _mm_set1_ps(1.0f);
    const __m128 isZero = _mm_cmpeq_ps(a, _mm_setzero_ps());
    const __m128 divisor = _mm_or_ps(_mm_and_ps(isZero, one), _mm_andnot_ps(isZero, a));
    const __m128 k = _mm_div_ps(one, divisor);
    r = _mm_mul_ps(r, k);
    g = _mm_mul_ps(g, k);
    b = _mm_mul_ps(b, k);
  }
  const __m128i words =
      _mm_or_si128(_mm_or_si128(_mm_slli_epi32(QuantiseChannels(a), 24),
                                _mm_slli_epi32(QuantiseChannels(r), 16)),
                   _mm_or_si128(_mm_slli_epi32(QuantiseChannels(g), 8), QuantiseChannels(b)));
  _mm_storeu_si128(reinterpret_cast<__m128i*>(destination), words);
}

}  // namespace

void ConvertPixelsSse2(const std::uint16_t* pixels, std::size_t pixelCount, bool divideRgbByAlpha,
                       std::uint32_t* destination) {
  ConvertPixelsInBlocks<4, ConvertFourPixels<true>, ConvertFourPixels<false>>(
      pixels, pixelCount, divideRgbByAlpha, destination);
}
