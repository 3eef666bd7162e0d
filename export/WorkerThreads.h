// The threads and the one lock of the frame pipeline, as plain function
// pointers. The plug-in uses Windows' own threads, slim reader/writer lock
// and condition variable: the C++ runtime's threads would take a
// thread-local-storage slot that the runtime never gives back when the
// DLL is unloaded, so that a host that loads and unloads the plug-in runs
// out of slots. The native build uses the standard library's, for the
// sanitizers, and the tests wrap them to see where every thread waits.
// Each worker is started on the processors that the placement gives it
// (export/WorkerPlacement.h).
#pragma once

#include "export/WorkerPlacement.h"

struct WorkerThreads {
  // Runs run(context) on a new thread, on `processors` (null: where the
  // system starts it); null when the system gives no thread. A thread that
  // cannot be moved there runs where it started.
  void* (*startThread)(void (*run)(void* context), void* context,
                       const GroupProcessors* processors);
  // Waits until the thread has ended, then lets it go.
  void (*joinThread)(void* thread);

  // A lock with one condition to wait on; null when none can be had.
  void* (*createMonitor)();
  void (*destroyMonitor)(void* monitor);
  void (*lock)(void* monitor);
  void (*unlock)(void* monitor);
  // With the lock held: lets it go until woken (or for no reason), then
  // takes it again.
  void (*wait)(void* monitor);
  // With the lock held: wakes every thread that waits.
  void (*wakeAll)(void* monitor);

  // Where each worker of the export runs; null: where the system starts it.
  const WorkerPlacement* placement = nullptr;
};

// Starts worker number `worker` (0, 1, ...) of the export on the processors
// that the placement gives it.
inline void* StartWorker(const WorkerThreads& threads, int worker, void (*run)(void* context),
                         void* context) {
  return threads.startThread(run, context, ProcessorsOfWorker(threads.placement, worker));
}

// The build's own: Windows' CreateThread, SRWLOCK and CONDITION_VARIABLE
// in the Windows build, std::thread and its kin natively.
const WorkerThreads& PlatformWorkerThreads();
