#include "encode/ConvertFrameToArgb.h"

#include <cstddef>

#include "encode/ConvertKernels.h"

bool IsKernelSupported(ConversionKernel kernel) {
  switch (kernel) {
    case ConversionKernel::scalar:
      return true;
  }
  return false;
}

ConversionKernel BestSupportedKernel() { return ConversionKernel::scalar; }

ConvertPixelsFunction KernelFunction(ConversionKernel kernel) {
  switch (kernel) {
    case ConversionKernel::scalar:
      return ConvertPixelsScalar;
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
