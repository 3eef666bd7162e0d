#include "encode/ConvertFrameToArgb.h"

#include <atomic>
#include <cstddef>

#include "encode/ConvertKernels.h"
#include "encode/CpuFeatures.h"

namespace {

// Whether AVX2 with F16C may run: the CPU is asked once, on the first
// question, and -1 stands for not yet asked. Constant initialised, so
// loading the library runs none of this.
constinit std::atomic<int> cachedAvx2Usable{-1};

bool Avx2Usable() {
  int usable = cachedAvx2Usable.load(std::memory_order_relaxed);
  if (usable < 0) {
    usable = CanRunAvx2WithF16c(ReadCpuidRegisters()) ? 1 : 0;
    cachedAvx2Usable.store(usable, std::memory_order_relaxed);
  }
  return usable == 1;
}

}  // namespace

bool IsKernelSupported(ConversionKernel kernel) {
  switch (kernel) {
    case ConversionKernel::scalar: return true;
    case ConversionKernel::sse2: return PEVROSA_VECTOR_KERNELS;
    case ConversionKernel::avx2: return PEVROSA_VECTOR_KERNELS && Avx2Usable();
  }
  return false;
}

ConversionKernel BestSupportedKernel() {
  if (!PEVROSA_VECTOR_KERNELS) return ConversionKernel::scalar;
  return Avx2Usable() ? ConversionKernel::avx2 : ConversionKernel::sse2;
}

ConvertPixelsFunction KernelFunction(ConversionKernel kernel) {
  switch (kernel) {
    case ConversionKernel::scalar: return ConvertPixelsScalar;
#if PEVROSA_VECTOR_KERNELS
    case ConversionKernel::sse2: return ConvertPixelsSse2;
    case ConversionKernel::avx2: return ConvertPixelsAvx2;
#else
    case ConversionKernel::sse2:
    case ConversionKernel::avx2: break;
#endif
  }
  return ConvertPixelsScalar;
}

void ConvertFrameToArgbWith(ConversionKernel kernel, const std::uint16_t* pixels, int width,
                            int height, bool divideRgbByAlpha, std::uint32_t* destination) {
  if (width <= 0 || height <= 0) return;
  // 64-bit: width x height x 8 bytes passes 2^31 for large frames.
  const std::size_t pixelCount = static_cast<std::size_t>(width) * static_cast<std::size_t>(height);
  KernelFunction(kernel)(pixels, pixelCount, divideRgbByAlpha, destination);
}

void ConvertFrameToArgb(const std::uint16_t* pixels, int width, int height, bool divideRgbByAlpha,
                        std::uint32_t* destination) {
  ConvertFrameToArgbWith(BestSupportedKernel(), pixels, width, height, divideRgbByAlpha,
                         destination);
}
