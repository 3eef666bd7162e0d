// Frames from a raw HF64 file: frames back to back, each width x height
// pixels of four little-endian binary16 values R, G, B, A (8 bytes), top row
// first, no header and no gap. Width and height come from the command line;
// the number of frames follows from the file's size.
#pragma once

#include <cstdint>
#include <cstdio>
#include <string>

#include "host/core/HostArguments.h"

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

// Opens the file at path to read; null when it cannot be. Frames are
// written only through the host's whole-or-absent file writer.
std::FILE* OpenRawFile(const std::u16string& path);

// Measures an open file and checks that it holds whole frames of the size
// given: at least one, and at least requiredFrames (when that is not -1).
RawFrameFileCheck CheckRawFrameFile(std::FILE* file, int width, int height, int requiredFrames);

// Reads frame frameIndex into pixels (frameBytes bytes); false when the file
// cannot give it.
bool ReadRawFrame(const RawFrameFile& frames, int frameIndex, std::uint16_t* pixels);

// --input: the raw HF64 file an export takes its frames from, open while
// this lives.
struct RawInput {
  std::FILE* file = nullptr;
  RawFrameFile frames;

  RawInput() = default;
  RawInput(const RawInput&) = delete;
  RawInput& operator=(const RawInput&) = delete;
  ~RawInput() {
    if (file) std::fclose(file);
  }
};

// Opens --input and checks it against the frame size and count; frameCount
// becomes the count given, or else all of the file's frames. False, with
// the reason in error, when the file cannot serve.
bool OpenRawInput(const HostArguments& arguments, RawInput& input, int& frameCount,
                  std::u16string& error);
