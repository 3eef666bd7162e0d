// What an export may use of the machine it runs on: the frame writer's
// platform operations, the cores the process may run on, and the memory
// free for frames in flight. The Windows entry point reads them from the
// system; the tests pass their own.
#pragma once

#include <cstdint>

#include "encode/FrameWriterPlatform.h"

struct ExportMachine {
  const FrameWriterPlatform* writer;
  int coreCount;
  std::uint64_t availableMemoryBytes;
};
