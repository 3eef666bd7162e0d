// HF64 frames for tests: each frame different, with soft and zero alpha,
// and its number readable from its first pixel once converted (see
// FrameNumberOfPixels), so that a fake can tell frames apart by content.
#pragma once

#include <cstdint>
#include <vector>

// width x height HF64 pixels of frame `number` (0 to 65535); empty when the
// frame has no pixels.
std::vector<std::uint16_t> MakeTestFrame(int number, int width, int height);

// The frame as the plug-in must convert it.
std::vector<std::uint32_t> ExpectedArgb(int number, int width, int height, bool divideRgbByAlpha);
