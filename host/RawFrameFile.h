// Frames from a raw HF64 file: frames back to back, each width x height
// pixels of four little-endian binary16 values R, G, B, A (8 bytes), top row
// first, no header and no gap. Width and height come from the command line;
// the number of frames follows from the file's size.
#pragma once

#include <cstdint>
#include <cstdio>
#include <string>

struct RawFrameFile {
  std::FILE* file = nullptr;  // owned by the caller
  std::uint64_t frameBytes = 0;
  int frameCount = 0;  // whole frames in the file
};

struct RawFrameFileCheck {
  bool ok = false;
  RawFrameFile frames;
  std::u16string error;  // why the file cannot serve, when not ok
};

// Measures an open file and checks that it holds whole frames of the size
// given: at least one, and at least requiredFrames (when that is not -1).
RawFrameFileCheck CheckRawFrameFile(std::FILE* file, int width, int height, int requiredFrames);

// Reads frame frameIndex into pixels (frameBytes bytes); false when the file
// cannot give it.
bool ReadRawFrame(const RawFrameFile& frames, int frameIndex, std::uint16_t* pixels);

// Writes one frame of width x height HF64 pixels at the file's current end.
bool WriteRawFrame(std::FILE* file, const std::uint16_t* pixels, int width, int height);
