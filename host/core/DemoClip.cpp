#include "host/core/DemoClip.h"

#include <algorithm>
#include <bit>
#include <cmath>
#include <cstddef>

namespace {

// Colour premultiplied by alpha.
struct PremultipliedColour {
  float r, g, b, a;
};

float SmoothStep(float edge0, float edge1, float x) {
  const float t = std::clamp((x - edge0) / (edge1 - edge0), 0.0f, 1.0f);
  return t * t * (3.0f - 2.0f * t);
}

PremultipliedColour Premultiply(float r, float g, float b, float a) {
  return {r * a, g * a, b * a, a};
}

PremultipliedColour Over(PremultipliedColour top, PremultipliedColour bottom) {
  const float keep = 1.0f - top.a;
  return {top.r + bottom.r * keep, top.g + bottom.g * keep, top.b + bottom.b * keep,
          top.a + bottom.a * keep};
}

}  // namespace

void RenderDemoFrame(int frameIndex, int frameCount, int width, int height, std::uint16_t* pixels) {
  if (width <= 0 || height <= 0) return;
  // Only + - * / and sqrt, each rounded by itself: no library function whose
  // last bit may differ between C runtimes.
  const float phase = frameCount > 1 ? static_cast<float>(frameIndex) / frameCount : 0.0f;
  const float sweep = phase < 0.5f ? 2.0f * phase : 2.0f - 2.0f * phase;
  const float discX = 0.2f + 0.6f * sweep;
  const float barY = 0.15f + 0.7f * phase;
  const float shortSide = static_cast<float>(std::min(width, height));

  std::uint16_t* out = pixels;
  for (int y = 0; y < height; ++y) {
    const float v = (y + 0.5f) / height;
    for (int x = 0; x < width; ++x) {
      const float u = (x + 0.5f) / width;

      const PremultipliedColour background =
          Premultiply(0.15f + 0.7f * u, 0.25f, 0.9f - 0.6f * u, 0.1f + 0.6f * v);

      const float barAlpha = 0.55f * (1.0f - SmoothStep(0.04f, 0.12f, std::abs(v - barY)));
      const PremultipliedColour bar = Premultiply(0.3f, 1.4f, 0.6f, barAlpha);

      const float dx = (u - discX) * width / shortSide;
      const float dy = (v - 0.5f) * height / shortSide;
      const float distance = std::sqrt(dx * dx + dy * dy);
      const float discAlpha = 1.0f - SmoothStep(0.18f, 0.3f, distance);
      const float glow = 1.0f + 0.5f * std::max(0.0f, 1.0f - distance / 0.3f);
      const PremultipliedColour disc =
          Premultiply(2.0f * glow, 1.25f * glow, 0.35f * glow, discAlpha);

      PremultipliedColour pixel = Over(disc, Over(bar, background));
      // A soft border where the whole picture fades out, down to alpha 0.
      const float border = std::min(std::min(u, 1.0f - u), std::min(v, 1.0f - v));
      const float fade = SmoothStep(0.0f, 0.08f, border - 0.5f / shortSide);
      pixel = {pixel.r * fade, pixel.g * fade, pixel.b * fade, pixel.a * fade};

      out[0] = FloatToHalf(pixel.r);
      out[1] = FloatToHalf(pixel.g);
      out[2] = FloatToHalf(pixel.b);
      out[3] = FloatToHalf(pixel.a);
      out += 4;
    }
  }
}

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
