// --input: the raw HF64 file an export takes its frames from.
#pragma once

#include <cstdio>

#include "host/HostArguments.h"
#include "host/RawFrameFile.h"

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
// becomes the count given, or else all of the file's frames. False after
// saying why not.
bool OpenRawInput(const HostArguments& arguments, RawInput& input, int& frameCount);
