#include "tests/support/TestFrames.h"

#include <array>

#include "encode/ArgbPixel.h"
#include "encode/ConvertFrameToArgb.h"

namespace {

// For each byte value, a binary16 value that the conversion quantises to it.
const std::array<std::uint16_t, 256>& HalfOfEachByte() {
  static const std::array<std::uint16_t, 256> halves = [] {
    std::array<std::uint16_t, 256> table{};
    std::array<bool, 256> found{};
    for (std::uint32_t half = 0; half <= 0x3C00; ++half) {
      const std::uint16_t pixel[4] = {static_cast<std::uint16_t>(half), 0, 0, 0x3C00};
      const std::uint32_t byte = ConvertPixelToArgb(pixel, false) >> 16 & 0xFF;
      if (!found[byte]) table[byte] = static_cast<std::uint16_t>(half);
      found[byte] = true;
    }
    return table;
  }();
  return halves;
}

}  // namespace

std::vector<std::uint16_t> MakeTestFrame(int number, int width, int height) {
  if (width <= 0 || height <= 0) return {};
  std::vector<std::uint16_t> frame(static_cast<std::size_t>(width) * height * 4);
  std::uint32_t noise = 0x9E3779B9u * static_cast<std::uint32_t>(number + 1);
  for (int y = 0; y < height; ++y) {
    for (int x = 0; x < width; ++x) {
      std::uint16_t* const pixel = &frame[(static_cast<std::size_t>(y) * width + x) * 4];
      noise = noise * 1664525u + 1013904223u;
      pixel[0] = static_cast<std::uint16_t>(0x3000 + ((x + number * 3) & 0x3FF));
      pixel[1] = static_cast<std::uint16_t>(0x2000 + (noise >> 22));
      pixel[2] = static_cast<std::uint16_t>(0x2C00 + ((x * y + number) & 0x7FF));
      pixel[3] = static_cast<std::uint16_t>(x % 7 == 0 ? 0x0000 : 0x3400 + ((x + y) & 0x7FF));
    }
  }
  // Opaque, so the division leaves the number as it is.
  const auto& halves = HalfOfEachByte();
  frame[0] = halves[static_cast<unsigned>(number) & 0xFF];
  frame[1] = halves[static_cast<unsigned>(number) >> 8 & 0xFF];
  frame[2] = 0;
  frame[3] = 0x3C00;
  return frame;
}

std::vector<std::uint32_t> ExpectedArgb(int number, int width, int height, bool divideRgbByAlpha) {
  const std::vector<std::uint16_t> frame = MakeTestFrame(number, width, height);
  std::vector<std::uint32_t> words(frame.size() / 4);
  ConvertFrameToArgb(frame.data(), width, height, divideRgbByAlpha, words.data());
  return words;
}
