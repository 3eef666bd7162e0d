// HF64 frame to ARGB frame buffer.
#pragma once

#include <cstdint>

// Fills width x height words 0xAARRGGBB from the HF64 frame, top row first,
// word i from pixel i. With divideRgbByAlpha, R, G and B are divided by A
// before quantising. Writes nothing when the width or the height is 0 or
// less.
void ConvertFrameToArgb(const std::uint16_t* pixels, int width, int height, bool divideRgbByAlpha,
                        std::uint32_t* destination);
