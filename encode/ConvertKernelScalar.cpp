#include "encode/ArgbPixel.h"
#include "encode/ConvertKernels.h"

void ConvertPixelsScalar(const std::uint16_t* pixels, std::size_t pixelCount, bool divideRgbByAlpha,
                         std::uint32_t* destination) {
  for (std::size_t i = 0; i < pixelCount; ++i) {
    destination[i] = ConvertPixelToArgb(pixels + i * 4, divideRgbByAlpha);
  }
}
