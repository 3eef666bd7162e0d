// The frame pipeline's threads and lock from Windows itself, so that the
// plug-in uses nothing of the C++ runtime's threads: loading, exporting and
// unloading it any number of times leaves nothing behind; and the one call
// that moves a worker into its group.
#include <windows.h>

#include <new>

#include "export/WorkerThreads.h"

namespace {

struct Thread {
  void (*run)(void* context);
  void* context;
  HANDLE handle;
  bool placed;
  GROUP_AFFINITY processors;
};

struct Monitor {
  SRWLOCK lock = SRWLOCK_INIT;
  CONDITION_VARIABLE condition = CONDITION_VARIABLE_INIT;
};

Monitor* AsMonitor(void* monitor) { return static_cast<Monitor*>(monitor); }

DWORD WINAPI RunThread(void* thread) {
  const Thread* const started = static_cast<const Thread*>(thread);
  // The thread moves itself before it does any work. Should Windows refuse
  // (a group that a job keeps the process from), it works where it began.
  if (started->placed) SetThreadGroupAffinity(GetCurrentThread(), &started->processors, nullptr);
  started->run(started->context);
  return 0;
}

void* StartThread(void (*run)(void* context), void* context, const GroupProcessors* processors) {
  Thread* const thread =
      new (std::nothrow) Thread{run, context, nullptr, processors != nullptr, {}};
  if (thread == nullptr) return nullptr;
  if (processors != nullptr) {
    thread->processors.Group = processors->group;
    thread->processors.Mask = static_cast<KAFFINITY>(processors->mask);
  }
  thread->handle = CreateThread(nullptr, 0, RunThread, thread, 0, nullptr);
  if (thread->handle == nullptr) {
    delete thread;
    return nullptr;
  }
  return thread;
}

void JoinThread(void* thread) {
  Thread* const started = static_cast<Thread*>(thread);
  WaitForSingleObject(started->handle, INFINITE);
  CloseHandle(started->handle);
  delete started;
}

void* CreateMonitor() { return new (std::nothrow) Monitor; }
void DestroyMonitor(void* monitor) { delete AsMonitor(monitor); }
void Lock(void* monitor) { AcquireSRWLockExclusive(&AsMonitor(monitor)->lock); }
void Unlock(void* monitor) { ReleaseSRWLockExclusive(&AsMonitor(monitor)->lock); }
void Wait(void* monitor) {
  SleepConditionVariableSRW(&AsMonitor(monitor)->condition, &AsMonitor(monitor)->lock, INFINITE, 0);
}
void WakeAll(void* monitor) { WakeAllConditionVariable(&AsMonitor(monitor)->condition); }

constexpr WorkerThreads kWindowsWorkerThreads = {
    .startThread = StartThread,
    .joinThread = JoinThread,
    .createMonitor = CreateMonitor,
    .destroyMonitor = DestroyMonitor,
    .lock = Lock,
    .unlock = Unlock,
    .wait = Wait,
    .wakeAll = WakeAll,
};

}  // namespace

const WorkerThreads& PlatformWorkerThreads() { return kWindowsWorkerThreads; }
