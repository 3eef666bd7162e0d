// What the SSE2 and the AVX2 kernel share: the prefetch, the test for blocks
// whose colour factors are all 1, and the run loop. Each kernel file
// includes this with its own instruction-set flags, so everything here has
// internal linkage (an unnamed namespace): every file gets a copy of its own,
// compiled for its instruction set, and the linker can never hand one
// kernel the other's copy.
#pragma once

#include <emmintrin.h>

#include <cstddef>
#include <cstdint>

#include "encode/ConvertKernels.h"

namespace {

// The hardware prefetcher alone falls behind a loop with this much arithmetic
// per cache line: frames streamed from memory converted 1.5 (SSE2) to 3
// (AVX2) times slower than from the cache. Asking for the input 2 KiB ahead
// hides that.
constexpr std::uintptr_t kPrefetchDistance = 2048;

// Through an integer: near the end of the frame the address lies past the
// input, where a prefetch does no harm but pointer arithmetic is not allowed.
inline void PrefetchAhead(const std::uint16_t* pixels) {
  _mm_prefetch(
      reinterpret_cast<const char*>(reinterpret_cast<std::uintptr_t>(pixels) + kPrefetchDistance),
      _MM_HINT_T0);
}

// Whether every alpha (16-bit lanes) is exactly 1.0 or +-0: then the factor
// by which R, G and B are multiplied is exactly 1.
inline bool AllFactorsAreOne(__m128i alpha) {
  const __m128i isOne = _mm_cmpeq_epi16(alpha, _mm_set1_epi16(0x3C00));
  const __m128i isZero =
      _mm_cmpeq_epi16(_mm_and_si128(alpha, _mm_set1_epi16(0x7FFF)), _mm_setzero_si128());
  return _mm_movemask_epi8(_mm_or_si128(isOne, isZero)) == 0xFFFF;
}

// Converts one block of a kernel's width: its pixels in, its words out.
using ConvertBlockFunction = void (*)(const std::uint16_t* pixels, std::uint32_t* destination);

// Whole blocks through the kernel's block function, the pixels after the
// last whole block through the scalar kernel.
template <std::size_t pixelsPerBlock, ConvertBlockFunction convertBlock, bool divide>
void ConvertRunInBlocks(const std::uint16_t* pixels, std::size_t pixelCount,
                        std::uint32_t* destination) {
  const std::size_t blockedCount = pixelCount - pixelCount % pixelsPerBlock;
  for (std::size_t i = 0; i < blockedCount; i += pixelsPerBlock) {
    PrefetchAhead(pixels + i * 4);
    convertBlock(pixels + i * 4, destination + i);
  }
  ConvertPixelsScalar(pixels + blockedCount * 4, pixelCount - blockedCount, divide,
                      destination + blockedCount);
}

// A vector kernel from its block function with and without the division,
// chosen once per run rather than for every block.
template <std::size_t pixelsPerBlock, ConvertBlockFunction convertBlockDividing,
          ConvertBlockFunction convertBlock>
void ConvertPixelsInBlocks(const std::uint16_t* pixels, std::size_t pixelCount,
                           bool divideRgbByAlpha, std::uint32_t* destination) {
  if (divideRgbByAlpha) {
    ConvertRunInBlocks<pixelsPerBlock, convertBlockDividing, true>(pixels, pixelCount, destination);
  } else {
    ConvertRunInBlocks<pixelsPerBlock, convertBlock, false>(pixels, pixelCount, destination);
  }
}

}  // namespace
