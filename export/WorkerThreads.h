// The threads and the one lock of the frame pipeline, as plain function
// pointers. The plug-in uses Windows' own threads, slim reader/writer lock
// and condition variable: the C++ runtime's threads would take a
// thread-local-storage slot that the runtime never gives back when the
// DLL is unloaded, so that a host that loads and unloads the plug-in runs
// out of slots. The native build uses the standard library's, for the
// sanitizers, and the tests wrap them to see where every thread waits.
#pragma once

struct WorkerThreads {
  // Runs run(context) on a new thread; null when the system gives none.
  void* (*startThread)(void (*run)(void* context), void* context);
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
};

// The build's own: Windows' CreateThread, SRWLOCK and CONDITION_VARIABLE
// in the Windows build, std::thread and its kin natively.
const WorkerThreads& PlatformWorkerThreads();
