// The build's own threads and lock (PlatformWorkerThreads), counting every
// taking of the lock, every return from a wait and every wake of all: a
// pipeline whose threads wait rather than spin takes its lock and wakes a
// bounded number of times for each frame, however long a save takes.
#pragma once

#include <cstdint>

#include "export/WorkerThreads.h"

const WorkerThreads& CountedWorkerThreads();

struct MonitorCounts {
  std::int64_t lockTakings = 0;  // by lock(); a wait takes the lock again by itself
  std::int64_t wakeUps = 0;      // returns from a wait, of any thread
  std::int64_t wakeAlls = 0;     // calls that woke every waiting thread
};

// Back to none; for one export at a time.
void ResetMonitorCounts();

MonitorCounts MonitorCountsSoFar();
