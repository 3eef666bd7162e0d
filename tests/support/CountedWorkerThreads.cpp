#include "tests/support/CountedWorkerThreads.h"

#include <atomic>

namespace {

std::atomic<std::int64_t> lockTakings{0};
std::atomic<std::int64_t> wakeUps{0};
std::atomic<std::int64_t> wakeAlls{0};

void Lock(void* monitor) {
  PlatformWorkerThreads().lock(monitor);
  lockTakings.fetch_add(1, std::memory_order_relaxed);
}

void Wait(void* monitor) {
  PlatformWorkerThreads().wait(monitor);
  wakeUps.fetch_add(1, std::memory_order_relaxed);
}

void WakeAll(void* monitor) {
  wakeAlls.fetch_add(1, std::memory_order_relaxed);
  PlatformWorkerThreads().wakeAll(monitor);
}

const WorkerThreads kCountedWorkerThreads = [] {
  WorkerThreads threads = PlatformWorkerThreads();
  threads.lock = Lock;
  threads.wait = Wait;
  threads.wakeAll = WakeAll;
  return threads;
}();

}  // namespace

const WorkerThreads& CountedWorkerThreads() { return kCountedWorkerThreads; }

void ResetMonitorCounts() {
  lockTakings.store(0);
  wakeUps.store(0);
  wakeAlls.store(0);
}

MonitorCounts MonitorCountsSoFar() {
  return {
      .lockTakings = lockTakings.load(),
      .wakeUps = wakeUps.load(),
      .wakeAlls = wakeAlls.load(),
  };
}
