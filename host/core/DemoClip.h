// The built-in demo clip: an animated, semi-transparent test picture in HF64
// with colour premultiplied by alpha, so that dividing by alpha visibly
// matters. Deterministic: the same arguments give the same bits everywhere.
// It is drawn in binary32 and rounded to binary16 by FloatToHalf.
#pragma once

#include <cstdint>

// Renders frame frameIndex (0 to frameCount - 1) of a clip frameCount frames
// long into pixels, width x height HF64 pixels (R, G, B, A binary16 words),
// top row first. Over a half-transparent gradient a translucent bar moves
// down and a glowing disc with colour values up to 3 sweeps across and back;
// the picture fades to transparent at its border.
void RenderDemoFrame(int frameIndex, int frameCount, int width, int height, std::uint16_t* pixels);

// binary32 to IEEE 754 binary16: rounds to the nearest binary16 value, ties
// to even, as IEEE 754 does: magnitudes from 65520 up become infinity, tiny
// ones become subnormals or a signed zero, and a NaN stays a (quiet) NaN.
std::uint16_t FloatToHalf(float value);
