// What an export may use of the machine it runs on: the frame writer's
// platform operations, the threads and their lock, the cores the process
// may run on, and the memory free for frames in flight. The Windows entry point reads them from the
// system; the tests pass their own.
#pragma once

#include <cstdint>

#include "encode/FrameWriterPlatform.h"
#include "export/WorkerThreads.h"

struct ExportMachine {
  const FrameWriterPlatform* writer;
  const WorkerThreads* threads;
  int coreCount;
  std::uint64_t availableMemoryBytes;
};
