#include "encode/ConvertFrameToArgb.h"

#include <atomic>
#include <cstddef>

#include "encode/ConvertKernels.h"
#include "encode/CpuFeatures.h"

namespace {

// The CPU is asked once, on the first conversion; -1 until then. Constant
// initialised, so loading the library runs none of this.
constinit std::atomic<int> cachedBestKernel{-1};

ConversionKernel DetectBestKernel() {
  if (CanRunAvx2WithF16c(ReadCpuidRegisters())) return ConversionKernel::avx2;
  return ConversionKernel::sse2;
}

}  // namespace

bool IsKernelSupported(ConversionKernel kernel) {
  switch (kernel) {
    case ConversionKernel::scalar:
    case ConversionKernel::sse2:
      return true;
    case ConversionKernel::avx2:
      return BestSupportedKernel() == ConversionKernel::avx2;
  }
  return false;
}

ConversionKernel BestSupportedKernel() {
  int best = cachedBestKernel.load(std::memory_order_relaxed);
  if (best < 0) {
    best = static_cast<int>(DetectBestKernel());
    cachedBestKernel.store(best, std::memory_order_relaxed);
  }
  return static_cast<ConversionKernel>(best);
}

ConvertPixelsFunction KernelFunction(ConversionKernel kernel) {
  switch (kernel) {
    case ConversionKernel::scalar:
      return ConvertPixelsScalar;
    case ConversionKernel::sse2:
      return ConvertPixelsSse2;
    case ConversionKernel::avx2:
      return ConvertPixelsAvx2;
  }
  return ConvertPixelsScalar;
}

void ConvertFrameToArgbWith(ConversionKernel kernel, const std::uint16_t* pixels, int width,
                            int height, int divideRgbByAlpha, std::uint32_t* destination) {
  if (width <= 0 || height <= 0) return;
  // 64-bit: width x height x 8 bytes passes 2^31 for large frames.
  const std::size_t pixelCount = static_cast<std::size_t>(width) * static_cast<std::size_t>(height);
  KernelFunction(kernel)(pixels, pixelCount, divideRgbByAlpha != 0, destination);
}

void ConvertFrameToArgb(const std::uint16_t* pixels, int width, int height, int divideRgbByAlpha,
                        std::uint32_t* destination) {
  ConvertFrameToArgbWith(BestSupportedKernel(), pixels, width, height, divideRgbByAlpha,
                         destination);
}
