// The AVX2 kernel: eight pixels per step, binary16 decoded by F16C. This file
// alone is compiled with -mavx2 -mf16c, so it must not emit any inline
// function that other files share (the linker could keep this file's AVX
// copy for every caller): what it shares with the SSE2 kernel has internal
// linkage, and its tail goes through the scalar kernel, compiled elsewhere.
#include <immintrin.h>

#include "encode/ConvertKernelVectorParts.h"
#include "encode/ConvertKernels.h"

namespace {

// times 255, plus 0.5, truncated, saturated to 0..255. maxps returns its
// second operand when the first is a NaN, so a NaN gives 0.
__m256i QuantiseChannels(__m256 value) {
  const __m256 t =
      _mm256_add_ps(_mm256_mul_ps(value, _mm256_set1_ps(255.0f)), _mm256_set1_ps(0.5f));
  const __m256 clamped =
      _mm256_min_ps(_mm256_max_ps(t, _mm256_setzero_ps()), _mm256_set1_ps(255.0f));
  return _mm256_cvttps_epi32(clamped);
}

// Four pixels R G B A R G B A | R G B A R G B A (16-bit words) to the 32-bit
// units R01 R23 G01 G23 | B01 B23 A01 A23, each unit two words of a channel.
__m256i GroupChannels(__m256i fourPixels) {
  const __m256i pairWithinLane =
      _mm256_setr_epi8(0, 1, 8, 9, 2, 3, 10, 11, 4, 5, 12, 13, 6, 7, 14, 15,   // low lane
                       0, 1, 8, 9, 2, 3, 10, 11, 4, 5, 12, 13, 6, 7, 14, 15);  // high lane
  const __m256i acrossLanes = _mm256_setr_epi32(0, 4, 1, 5, 2, 6, 3, 7);
  return _mm256_permutevar8x32_epi32(_mm256_shuffle_epi8(fourPixels, pairWithinLane), acrossLanes);
}

template <bool divide>
void ConvertEightPixels(const std::uint16_t* pixels, std::uint32_t* destination) {
  const __m256i first = GroupChannels(_mm256_loadu_si256(reinterpret_cast<const __m256i*>(pixels)));
  const __m256i second =
      GroupChannels(_mm256_loadu_si256(reinterpret_cast<const __m256i*>(pixels + 16)));
  // R0..R7 | B0..B7 and G0..G7 | A0..A7
  const __m256i redBlue = _mm256_unpacklo_epi64(first, second);
  const __m256i greenAlpha = _mm256_unpackhi_epi64(first, second);
  const __m128i alphaHalves = _mm256_extracti128_si256(greenAlpha, 1);

  const __m256 a = _mm256_cvtph_ps(alphaHalves);
  __m256 r = _mm256_cvtph_ps(_mm256_castsi256_si128(redBlue));
  __m256 g = _mm256_cvtph_ps(_mm256_castsi256_si128(greenAlpha));
  __m256 b = _mm256_cvtph_ps(_mm256_extracti128_si256(redBlue, 1));
  if (divide && !AllFactorsAreOne(alphaHalves)) {
    // Divide by 1 where alpha compares equal to 0 (-0 does, a NaN does not):
    // the factor is then exactly 1, and no division by zero is raised.
    const __m256 one = _mm256_set1_ps(1.0f);
    const __m256 isZero = _mm256_cmp_ps(a, _mm256_setzero_ps(), _CMP_EQ_OQ);
    const __m256 k = _mm256_div_ps(one, _mm256_blendv_ps(a, one, isZero));
    r = _mm256_mul_ps(r, k);
    g = _mm256_mul_ps(g, k);
    b = _mm256_mul_ps(b, k);
  }
  const __m256i words = _mm256_or_si256(
      _mm256_or_si256(_mm256_slli_epi32(QuantiseChannels(a), 24),
                      _mm256_slli_epi32(QuantiseChannels(r), 16)),
      _mm256_or_si256(_mm256_slli_epi32(QuantiseChannels(g), 8), QuantiseChannels(b)));
  _mm256_storeu_si256(reinterpret_cast<__m256i*>(destination), words);
}

}  // namespace

void ConvertPixelsAvx2(const std::uint16_t* pixels, std::size_t pixelCount, bool divideRgbByAlpha,
                       std::uint32_t* destination) {
  ConvertPixelsInBlocks<8, ConvertEightPixels<true>, ConvertEightPixels<false>>(
      pixels, pixelCount, divideRgbByAlpha, destination);
}
