// The frame pipeline's threads and lock from the standard library, for the
// native build and its sanitizers.
#include <condition_variable>
#include <mutex>
#include <new>
#include <system_error>
#include <thread>

#include "export/WorkerThreads.h"

namespace {

struct Monitor {
  std::mutex mutex;
  // Waits on the mutex itself, which the pipeline locks and unlocks by hand.
  std::condition_variable_any condition;
};

Monitor* AsMonitor(void* monitor) { return static_cast<Monitor*>(monitor); }

// The processors a thread is given are Windows' groups: natively every
// thread runs where the system puts it.
void* StartThread(void (*run)(void* context), void* context, const GroupProcessors*) {
  try {
    return new std::thread(run, context);
  } catch (const std::system_error&) {
    return nullptr;
  } catch (const std::bad_alloc&) {
    return nullptr;
  }
}

void JoinThread(void* thread) {
  auto* const running = static_cast<std::thread*>(thread);
  running->join();
  delete running;
}

void* CreateMonitor() { return new (std::nothrow) Monitor; }
void DestroyMonitor(void* monitor) { delete AsMonitor(monitor); }
void Lock(void* monitor) { AsMonitor(monitor)->mutex.lock(); }
void Unlock(void* monitor) { AsMonitor(monitor)->mutex.unlock(); }
void Wait(void* monitor) { AsMonitor(monitor)->condition.wait(AsMonitor(monitor)->mutex); }
void WakeAll(void* monitor) { AsMonitor(monitor)->condition.notify_all(); }

constexpr WorkerThreads kStandardWorkerThreads = {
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

const WorkerThreads& PlatformWorkerThreads() { return kStandardWorkerThreads; }
