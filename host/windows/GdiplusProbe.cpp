#include "host/windows/GdiplusProbe.h"

#include <windows.h>
// gdiplus.h needs what windows.h declares.
#include <gdiplus.h>

#include <algorithm>
#include <atomic>
#include <cstddef>
#include <cstring>
#include <memory>
#include <new>
#include <optional>
#include <string_view>

#include "encode/ConvertFrameToArgb.h"
#include "encode/FindPngEncoder.h"
#include "encode/GdiplusFrameWriter.h"
#include "export/WorkerPlacement.h"
#include "host/core/DemoClip.h"
#include "host/core/GdiplusWorkerProtocol.h"
#include "host/core/HostArguments.h"
#include "host/core/MessageText.h"
#include "host/windows/ConsoleInterrupt.h"
#include "host/windows/FixedMemoryStream.h"
#include "host/windows/HostOutput.h"
#include "host/windows/Win32.h"

namespace {

// GDI+ started for as long as the phase runs.
struct StartedGdiplus {
  ULONG_PTR token = 0;
  bool started = false;
  StartedGdiplus() {
    const Gdiplus::GdiplusStartupInput input;
    started = Gdiplus::GdiplusStartup(&token, &input, nullptr) == Gdiplus::Ok;
  }
  StartedGdiplus(const StartedGdiplus&) = delete;
  StartedGdiplus& operator=(const StartedGdiplus&) = delete;
  ~StartedGdiplus() {
    if (started) Gdiplus::GdiplusShutdown(token);
  }
};

// What every saver of one measurement shares.
struct ProbeFrame {
  const std::uint32_t* argb = nullptr;
  int width = 0;
  int height = 0;
  CLSID encoder{};
  double seconds = kGdiplusSecondsEach;
  HANDLE start = nullptr;  // set when every saver is ready
  HANDLE stop = nullptr;   // set by Ctrl+C
};

// A PNG of ARGB pixels is at most a little larger than the pixels: a
// filter byte a row, and deflate's and the chunks' few bytes a block.
std::size_t StreamCapacity(int width, int height) {
  const std::size_t pixels = static_cast<std::size_t>(width) * height * 4;
  return pixels + pixels / 256 + static_cast<std::size_t>(height) + 64 * 1024;
}

double SecondsSince(const LARGE_INTEGER& start) {
  LARGE_INTEGER now, frequency;
  QueryPerformanceCounter(&now);
  QueryPerformanceFrequency(&frequency);
  return static_cast<double>(now.QuadPart - start.QuadPart) / frequency.QuadPart;
}

bool IsSet(HANDLE event) { return WaitForSingleObject(event, 0) == WAIT_OBJECT_0; }

// One saver: its own copy of the pixels, its bitmap over them (made as the
// plug-in makes it) and its stream.
struct Saver {
  const ProbeFrame* frame = nullptr;
  const GroupProcessors* processors = nullptr;
  std::atomic<int>* unready = nullptr;
  HANDLE ready = nullptr;
  std::unique_ptr<std::uint32_t[]> pixels;
  Gdiplus::Bitmap* bitmap = nullptr;
  IStream* stream = nullptr;
  GdiplusWorkerTally tally;
  Gdiplus::Status failure = Gdiplus::Ok;
  std::uint64_t pngBytes = 0;

  Saver() = default;
  Saver(const Saver&) = delete;
  Saver& operator=(const Saver&) = delete;
  ~Saver() {
    delete bitmap;
    if (stream) stream->Release();
  }
};

bool PrepareSaver(Saver& saver) {
  const ProbeFrame& frame = *saver.frame;
  const std::size_t words = static_cast<std::size_t>(frame.width) * frame.height;
  saver.pixels.reset(new (std::nothrow) std::uint32_t[words]);
  saver.stream = CreateFixedMemoryStream(StreamCapacity(frame.width, frame.height));
  void* memory = Gdiplus::DllExports::GdipAlloc(sizeof(Gdiplus::Bitmap));
  if (!saver.pixels || !saver.stream || !memory) {
    if (memory) Gdiplus::DllExports::GdipFree(memory);
    saver.failure = Gdiplus::OutOfMemory;
    return false;
  }
  std::copy(frame.argb, frame.argb + words, saver.pixels.get());
  saver.bitmap = ::new (memory)
      Gdiplus::Bitmap(frame.width, frame.height, frame.width * 4, PixelFormat32bppARGB,
                      reinterpret_cast<BYTE*>(saver.pixels.get()));
  saver.failure = saver.bitmap->GetLastStatus();
  if (saver.failure != Gdiplus::Ok) return false;
  // One save before the clock starts: what GDI+ and the system do once for
  // a process or a thread (loading the codec, the encoder's first memory,
  // the stream's pages) is not what is measured.
  saver.failure = saver.bitmap->Save(saver.stream, &frame.encoder, nullptr);
  return saver.failure == Gdiplus::Ok;
}

// Saves until the time is up (at least once), a save fails or Ctrl+C.
// Each save starts with the stream emptied, as a new file would be.
void SaveUntilTimeIsUp(Saver& saver) {
  const ProbeFrame& frame = *saver.frame;
  LARGE_INTEGER start;
  QueryPerformanceCounter(&start);
  do {
    RewindFixedMemoryStream(saver.stream);
    saver.failure = saver.bitmap->Save(saver.stream, &frame.encoder, nullptr);
    if (saver.failure != Gdiplus::Ok) break;
    ++saver.tally.saves;
    saver.tally.seconds = SecondsSince(start);
  } while (saver.tally.seconds < frame.seconds && !IsSet(frame.stop));
  STATSTG stat{};
  if (saver.failure == Gdiplus::Ok && saver.stream->Stat(&stat, STATFLAG_NONAME) == S_OK)
    saver.pngBytes = stat.cbSize.QuadPart;
}

// Waits for the start; false when Ctrl+C came first.
bool WaitForStart(const ProbeFrame& frame, DWORD milliseconds = INFINITE) {
  const HANDLE events[] = {frame.start, frame.stop};
  return WaitForMultipleObjects(2, events, FALSE, milliseconds) == WAIT_OBJECT_0;
}

void PlaceThisThread(const GroupProcessors* processors) {
  if (!processors) return;
  // As the plug-in's workers do: only the group is chosen, every processor
  // of it allowed.
  GROUP_AFFINITY affinity{};
  affinity.Group = processors->group;
  affinity.Mask = static_cast<KAFFINITY>(processors->mask);
  SetThreadGroupAffinity(GetCurrentThread(), &affinity, nullptr);
}

DWORD WINAPI RunSaverThread(void* parameter) {
  Saver& saver = *static_cast<Saver*>(parameter);
  PlaceThisThread(saver.processors);
  const bool prepared = PrepareSaver(saver);
  if (saver.unready->fetch_sub(1) == 1) SetEvent(saver.ready);
  if (prepared && WaitForStart(*saver.frame)) SaveUntilTimeIsUp(saver);
  return 0;
}

// `count` savers on threads of their own, each started on the processors
// the plug-in's worker of the same number runs on.
bool SaveOnThreads(const ProbeFrame& frame, int count, const WorkerPlacement& placement,
                   GdiplusSaveRun& run, std::uint64_t& pngBytes) {
  std::vector<std::unique_ptr<Saver>> savers;
  std::vector<HANDLE> threads;
  std::atomic<int> unready{count};
  const HANDLE ready = CreateEventW(nullptr, TRUE, FALSE, nullptr);
  bool ok = ready != nullptr;
  for (int i = 0; ok && i < count; ++i) {
    savers.push_back(std::make_unique<Saver>());
    Saver& saver = *savers.back();
    saver.frame = &frame;
    saver.processors = ProcessorsOfWorker(&placement, i);
    saver.unready = &unready;
    saver.ready = ready;
    const HANDLE thread = CreateThread(nullptr, 0, RunSaverThread, &saver, 0, nullptr);
    if (!thread) {
      PrintError(u"pevrosa-host: cannot start a thread for GDI+'s saves: " +
                 SystemErrorText(GetLastError()) + u"\n");
      savers.pop_back();
      // The threads started wait for a start that now comes at once, and
      // stop after one save.
      unready -= count - i;
      ok = false;
    } else {
      threads.push_back(thread);
    }
  }
  if (ok) {
    const HANDLE readyOrStop[] = {ready, frame.stop};
    WaitForMultipleObjects(2, readyOrStop, FALSE, INFINITE);
  }
  // After Ctrl+C the threads that wait see the stop instead.
  if (!IsSet(frame.stop)) SetEvent(frame.start);
  for (const HANDLE thread : threads) {
    WaitForSingleObject(thread, INFINITE);
    CloseHandle(thread);
  }
  if (ready) CloseHandle(ready);
  ResetEvent(frame.start);
  std::vector<GdiplusWorkerTally> tallies;
  for (const std::unique_ptr<Saver>& saver : savers) {
    if (ok && saver->failure != Gdiplus::Ok) {
      PrintError(u"pevrosa-host: GDI+ could not save the frame into memory (status " +
                 DecimalText(static_cast<int>(saver->failure)) + u")\n");
      ok = false;
    }
    tallies.push_back(saver->tally);
    if (saver->pngBytes) pngBytes = saver->pngBytes;
  }
  run = CombinedRun(tallies);
  return ok;
}

// One copy of the host: its process and the pipe it answers through.
struct WorkerProcess {
  PROCESS_INFORMATION process{};
  HANDLE answers = nullptr;

  WorkerProcess() = default;
  WorkerProcess(const WorkerProcess&) = delete;
  WorkerProcess& operator=(const WorkerProcess&) = delete;
  ~WorkerProcess() {
    if (answers) CloseHandle(answers);
    if (process.hProcess) {
      // Told to stop, it ends within a save.
      if (WaitForSingleObject(process.hProcess, 30000) != WAIT_OBJECT_0)
        TerminateProcess(process.hProcess, 1);
      CloseHandle(process.hProcess);
      CloseHandle(process.hThread);
    }
  }
};

std::u16string ProgramPath() {
  std::u16string path(32768, u'\0');
  const DWORD length = GetModuleFileNameW(nullptr, reinterpret_cast<wchar_t*>(path.data()), 32768);
  path.resize(length < 32768 ? length : 0);
  return path;
}

// Reads what the copy writes until `want` ends it or the pipe closes.
std::string ReadAnswer(HANDLE pipe, std::size_t want) {
  std::string text;
  char block[256];
  DWORD read = 0;
  while (text.size() < want &&
         ReadFile(pipe, block,
                  static_cast<DWORD>(std::min<std::size_t>(sizeof block, want - text.size())),
                  &read, nullptr) &&
         read > 0)
    text.append(block, read);
  return text;
}

// Starts a copy that inherits exactly its pipe's end and the two events.
bool StartWorkerProcess(const std::u16string& program, const GdiplusWorkerOrder& order,
                        WorkerProcess& worker) {
  SECURITY_ATTRIBUTES inherited{sizeof inherited, nullptr, TRUE};
  HANDLE writeEnd = nullptr;
  if (!CreatePipe(&worker.answers, &writeEnd, &inherited, 0)) return false;
  SetHandleInformation(worker.answers, HANDLE_FLAG_INHERIT, 0);
  std::u16string commandLine = u"\"" + program + u"\"";
  for (const std::u16string& word : GdiplusWorkerWords(order)) commandLine += u" " + word;

  HANDLE handles[] = {writeEnd, reinterpret_cast<HANDLE>(order.startEvent),
                      reinterpret_cast<HANDLE>(order.stopEvent)};
  SIZE_T size = 0;
  InitializeProcThreadAttributeList(nullptr, 1, 0, &size);
  std::vector<unsigned char> attributes(size);
  auto* const list = reinterpret_cast<LPPROC_THREAD_ATTRIBUTE_LIST>(attributes.data());
  STARTUPINFOEXW startup{};
  startup.StartupInfo.cb = sizeof startup;
  startup.StartupInfo.dwFlags = STARTF_USESTDHANDLES;
  startup.StartupInfo.hStdOutput = writeEnd;
  // Nothing but the answers in the pipe.
  startup.StartupInfo.hStdError = nullptr;
  DWORD flags = CREATE_NEW_PROCESS_GROUP;
  // Only these handles: another thread's inheritable handle never leaks in.
  if (size > 0 && InitializeProcThreadAttributeList(list, 1, 0, &size)) {
    if (UpdateProcThreadAttribute(list, 0, PROC_THREAD_ATTRIBUTE_HANDLE_LIST, handles,
                                  sizeof handles, nullptr, nullptr)) {
      startup.lpAttributeList = list;
      flags |= EXTENDED_STARTUPINFO_PRESENT;
    } else {
      DeleteProcThreadAttributeList(list);
    }
  }
  const BOOL started = CreateProcessW(
      AsWide(program), reinterpret_cast<wchar_t*>(commandLine.data()), nullptr, nullptr, TRUE,
      flags, nullptr, nullptr, reinterpret_cast<STARTUPINFOW*>(&startup), &worker.process);
  const DWORD error = GetLastError();
  if (startup.lpAttributeList) DeleteProcThreadAttributeList(list);
  CloseHandle(writeEnd);
  SetLastError(error);
  return started != FALSE;
}

// `count` copies of the host, each saving one frame at a time on its one
// thread, all started together once every one is ready.
bool SaveInProcesses(const ProbeFrame& frame, int frameIndex, int frameCount, int count,
                     const WorkerPlacement& placement, GdiplusSaveRun& run) {
  const std::u16string program = ProgramPath();
  std::vector<std::unique_ptr<WorkerProcess>> workers;
  bool ok = !program.empty();
  for (int i = 0; ok && i < count && !IsSet(frame.stop); ++i) {
    GdiplusWorkerOrder order;
    order.width = frame.width;
    order.height = frame.height;
    order.frame = frameIndex;
    order.frameCount = frameCount;
    order.seconds = frame.seconds;
    if (const GroupProcessors* processors = ProcessorsOfWorker(&placement, i)) {
      order.group = processors->group;
      order.mask = processors->mask;
    }
    order.startEvent = reinterpret_cast<std::uintptr_t>(frame.start);
    order.stopEvent = reinterpret_cast<std::uintptr_t>(frame.stop);
    workers.push_back(std::make_unique<WorkerProcess>());
    if (!StartWorkerProcess(program, order, *workers.back())) {
      PrintError(u"pevrosa-host: cannot start a copy of the host for GDI+'s saves: " +
                 SystemErrorText(GetLastError()) + u"\n");
      workers.pop_back();
      ok = false;
    }
  }
  for (const std::unique_ptr<WorkerProcess>& worker : workers)
    if (ok && ReadAnswer(worker->answers, kGdiplusWorkerReady.size()) != kGdiplusWorkerReady) {
      PrintError(u"pevrosa-host: a copy of the host could not make its frame for GDI+'s saves\n");
      ok = false;
    }
  // Not ready, or Ctrl+C: the copies that wait are stopped, not started.
  SetEvent(ok && !IsSet(frame.stop) ? frame.start : frame.stop);
  std::vector<GdiplusWorkerTally> tallies;
  for (const std::unique_ptr<WorkerProcess>& worker : workers) {
    const std::string line = ReadAnswer(worker->answers, 256);
    const std::optional<GdiplusWorkerAnswer> answer = ParseGdiplusWorkerAnswer(line);
    if (ok && answer && !answer->tally) {
      PrintError(
          u"pevrosa-host: GDI+ could not save the frame into memory in a copy of the host "
          u"(status " +
          DecimalText(answer->failedStatus) + u")\n");
      ok = false;
    } else if (ok && !answer) {
      PrintError(u"pevrosa-host: a copy of the host ended without its count of GDI+'s saves\n");
      ok = false;
    }
    if (answer && answer->tally) tallies.push_back(*answer->tally);
  }
  ResetEvent(frame.start);
  run = CombinedRun(tallies);
  run.workers = count;
  return ok;
}

// Ctrl+C (or --abort-after) during the phase stops every saver, here and
// in the copies: the host's console handler only marks the interrupt, so a
// watcher sets the savers' stop event once it is marked. The stop event
// also stops them when a copy fails, which is no interrupt.
struct InterruptWatch {
  HANDLE stop;
  HANDLE done;
};

DWORD WINAPI WatchForInterrupt(void* parameter) {
  const InterruptWatch& watch = *static_cast<const InterruptWatch*>(parameter);
  // A look every 10 ms: a saver stops only between saves anyway.
  while (WaitForSingleObject(watch.done, 10) == WAIT_TIMEOUT) {
    if (InterruptAsked()) {
      SetEvent(watch.stop);
      break;
    }
  }
  return 0;
}

struct Event {
  HANDLE handle;
  explicit Event(HANDLE made) : handle(made) {}
  Event(const Event&) = delete;
  Event& operator=(const Event&) = delete;
  ~Event() {
    if (handle) CloseHandle(handle);
  }
};

// The plug-in's own look-up through the plug-in's own binding to GDI+.
bool FindEncoder(CLSID& encoder) {
  EncoderClsid found{};
  if (!FindPngEncoder(GdiplusFrameWriterPlatform(), &found)) return false;
  static_assert(sizeof found == sizeof encoder);
  std::memcpy(&encoder, &found, sizeof encoder);
  return true;
}

}  // namespace

bool MeasureGdiplus(const std::uint16_t* pixels, int width, int height, int frame, int frameCount,
                    GdiplusProbe& probe) {
  const StartedGdiplus gdiplus;
  ProbeFrame probeFrame;
  probeFrame.width = width;
  probeFrame.height = height;
  if (!gdiplus.started || !FindEncoder(probeFrame.encoder)) {
    PrintError(u"pevrosa-host: GDI+ has no PNG encoder here\n");
    return false;
  }
  const std::size_t words = static_cast<std::size_t>(width) * height;
  const std::unique_ptr<std::uint32_t[]> argb(new (std::nothrow) std::uint32_t[words]);
  // Inherited by the copies of the host, and by nothing else.
  SECURITY_ATTRIBUTES inherited{sizeof inherited, nullptr, TRUE};
  const Event start(CreateEventW(&inherited, TRUE, FALSE, nullptr));
  const Event stop(CreateEventW(&inherited, TRUE, FALSE, nullptr));
  if (!argb || !start.handle || !stop.handle) {
    PrintError(u"pevrosa-host: no memory for GDI+'s saves\n");
    return false;
  }
  // The plug-in's default: colour divided by alpha.
  ConvertFrameToArgb(pixels, width, height, true, argb.get());
  probeFrame.argb = argb.get();
  probeFrame.start = start.handle;
  probeFrame.stop = stop.handle;

  const WorkerPlacement placement = PlaceWorkers(ReadProcessorTopology());
  probe.frame = frame;
  probe.processors = placement.workerCount;

  const Event done(CreateEventW(nullptr, TRUE, FALSE, nullptr));
  InterruptWatch watch{stop.handle, done.handle};
  const HANDLE watcher =
      done.handle ? CreateThread(nullptr, 0, WatchForInterrupt, &watch, 0, nullptr) : nullptr;
  if (!watcher) {
    PrintError(u"pevrosa-host: cannot start a thread for GDI+'s saves: " +
               SystemErrorText(GetLastError()) + u"\n");
    return false;
  }
  const int n = placement.workerCount;
  PrintOut(u"Timing GDI+'s own PNG saves on 1 thread\n");
  bool ok = SaveOnThreads(probeFrame, 1, placement, probe.oneThread, probe.pngBytes);
  if (ok && !IsSet(stop.handle)) {
    PrintOut(u"Timing GDI+'s own PNG saves on " + CountText(n, u"thread") + u"\n");
    ok = SaveOnThreads(probeFrame, n, placement, probe.allThreads, probe.pngBytes);
  }
  if (ok && !IsSet(stop.handle)) {
    PrintOut(u"Timing GDI+'s own PNG saves in " + DecimalText(n) +
             (n == 1 ? u" process" : u" processes") + u" at once\n");
    ok = SaveInProcesses(probeFrame, frame, frameCount, n, placement, probe.allProcesses);
  }
  SetEvent(done.handle);
  WaitForSingleObject(watcher, INFINITE);
  CloseHandle(watcher);
  return ok && !InterruptAsked();
}

bool IsGdiplusWorkerCommand(const std::vector<std::u16string>& words) {
  return !words.empty() && words.front() == kGdiplusWorkerCommand;
}

int RunGdiplusWorker(const std::vector<std::u16string>& words) {
  // bench stops its copies through their stop event.
  SetConsoleCtrlHandler(nullptr, TRUE);
  const std::optional<GdiplusWorkerOrder> order = ParseGdiplusWorkerWords(words);
  if (!order) return kExitBadArguments;
  const HANDLE output = GetStdHandle(STD_OUTPUT_HANDLE);
  const auto say = [output](std::string_view text) {
    DWORD written = 0;
    WriteFile(output, text.data(), static_cast<DWORD>(text.size()), &written, nullptr);
  };
  GroupProcessors processors{order->group, order->mask};
  PlaceThisThread(order->mask != 0 ? &processors : nullptr);

  const StartedGdiplus gdiplus;
  ProbeFrame frame;
  frame.width = order->width;
  frame.height = order->height;
  frame.seconds = order->seconds;
  frame.start = reinterpret_cast<HANDLE>(static_cast<std::uintptr_t>(order->startEvent));
  frame.stop = reinterpret_cast<HANDLE>(static_cast<std::uintptr_t>(order->stopEvent));
  // Each made and let go in turn: N copies hold no more than they must.
  const std::size_t pixels = static_cast<std::size_t>(order->width) * order->height;
  std::unique_ptr<std::uint16_t[]> hf64(new (std::nothrow) std::uint16_t[pixels * 4]);
  std::unique_ptr<std::uint32_t[]> argb(new (std::nothrow) std::uint32_t[pixels]);
  if (!gdiplus.started || !hf64 || !argb || !FindEncoder(frame.encoder)) return kExitOtherFailure;
  RenderDemoFrame(order->frame, order->frameCount, order->width, order->height, hf64.get());
  ConvertFrameToArgb(hf64.get(), order->width, order->height, true, argb.get());
  hf64.reset();
  frame.argb = argb.get();

  Saver saver;
  saver.frame = &frame;
  if (!PrepareSaver(saver)) return kExitOtherFailure;
  argb.reset();
  frame.argb = nullptr;
  say(kGdiplusWorkerReady);
  // A bench that went away without a word does not keep its copies.
  if (WaitForStart(frame, 120000)) SaveUntilTimeIsUp(saver);
  GdiplusWorkerAnswer answer;
  if (saver.failure == Gdiplus::Ok) answer.tally = saver.tally;
  answer.failedStatus = static_cast<int>(saver.failure);
  answer.pngBytes = saver.pngBytes;
  say(GdiplusWorkerAnswerLine(answer));
  return kExitSuccess;
}
