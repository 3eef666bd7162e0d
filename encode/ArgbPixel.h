// The per-pixel arithmetic of the conversion, shared by the scalar reference
// and the tails of the vector kernels so there is one definition of a pixel.
#pragma once

#include <cstdint>

#include "encode/HalfToFloat.h"

// times 255, plus 0.5, each rounded to binary32, then truncated. Values the
// 8-bit range cannot hold saturate: a NaN or anything below 0 gives 0, and
// anything from 255 up (also +infinity) gives 255.
inline std::uint32_t QuantiseChannel(float value) {
  const float scaled = value * 255.0f;
  const float t = scaled + 0.5f;
  if (!(t > 0.0f)) return 0;
  if (t >= 255.0f) return 255;
  return static_cast<std::uint32_t>(t);
}

// One HF64 pixel (R, G, B, A binary16 words) to the word 0xAARRGGBB. With
// the division on, R, G and B are multiplied by one rounded reciprocal of A,
// skipped when A compares equal to zero (so also for -0.0).
inline std::uint32_t ConvertPixelToArgb(const std::uint16_t* pixel, bool divideRgbByAlpha) {
  const float a = HalfToFloat(pixel[3]);
  float k = 1.0f;
  if (divideRgbByAlpha && a != 0.0f) k = 1.0f / a;
  const float r = HalfToFloat(pixel[0]) * k;
  const float g = HalfToFloat(pixel[1]) * k;
  const float b = HalfToFloat(pixel[2]) * k;
  return QuantiseChannel(a) << 24 | QuantiseChannel(r) << 16 | QuantiseChannel(g) << 8 |
         QuantiseChannel(b);
}
