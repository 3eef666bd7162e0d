#include "host/windows/PluginExport.h"

#include <windows.h>
// psapi.h needs what windows.h declares.
#include <psapi.h>

#include <atomic>
#include <chrono>
#include <cstdint>

#include "host/core/DemoClip.h"
#include "host/core/MessageText.h"
#include "host/windows/ConsoleInterrupt.h"
#include "host/windows/HostOutput.h"
#include "host/windows/Win32.h"
#include "plugin/OutputJob.h"

namespace {

using Clock = std::chrono::steady_clock;

// GetProcessMemoryInfo's counters for this process; zeros if it fails.
ProcessMemoryCounters QueryProcessMemory() {
  PROCESS_MEMORY_COUNTERS counters{};
  counters.cb = sizeof counters;
  if (!GetProcessMemoryInfo(GetCurrentProcess(), &counters, sizeof counters)) return {};
  return {counters.WorkingSetSize, counters.PeakWorkingSetSize, counters.PagefileUsage,
          counters.PeakPagefileUsage};
}

// Whether the pagefile peak is only the current usage (so under Wine).
bool PagefilePeakIsCurrentUsage() {
  // Wine 8 fills both from the process's anonymous resident memory and swap
  // as Linux counts them now; Linux keeps no peak of those.
  return WineVersion().has_value();
}

// Physical memory free now, as GlobalMemoryStatusEx reports it; 0 if unknown.
std::uint64_t FreePhysicalMemory() {
  MEMORYSTATUSEX status{};
  status.dwLength = sizeof status;
  return GlobalMemoryStatusEx(&status) ? status.ullAvailPhys : 0;
}

struct RunningExport {
  FrameSupply supply;
  std::vector<std::uint16_t> frame;  // without --preload: the one handed out
  std::vector<bool> fetched;         // by frame index
  int currentIndex = -1;             // from the last progress report
  int abortedAt = -1;
  int framesHandedOut = 0;
  int framesUnreadable = 0;
  int firstNotDelivered = -1;
  Clock::duration fetching{};
  Clock::time_point start;
  Clock::time_point lastProgressDrawn;
  bool drawToConsole = false;
};
RunningExport g_export;

double Seconds(Clock::duration duration) { return std::chrono::duration<double>(duration).count(); }

// The bar is drawn on a console only: a redirected standard error holds
// the errors alone, for the script that reads it.
void DrawProgress(int framesDone, bool last) {
  if (!g_export.supply.showProgress || !g_export.drawToConsole) return;
  const Clock::time_point now = Clock::now();
  if (!last && now - g_export.lastProgressDrawn < std::chrono::milliseconds(100)) return;
  g_export.lastProgressDrawn = now;
  ShowProgressLine(
      FormatProgressLine(framesDone, g_export.supply.frameCount, Seconds(now - g_export.start),
                         "frames handed to the plug-in"),
      last);
}

void NoteNotDelivered(int frameIndex) {
  if (g_export.firstNotDelivered < 0 || frameIndex < g_export.firstNotDelivered)
    g_export.firstNotDelivered = frameIndex;
}

void* GetFrame(int frameIndex, std::uint32_t formatCode) {
  const FrameSupply& supply = g_export.supply;
  if (formatCode != kHostFrameFormatHf64 || frameIndex < 0 || frameIndex >= supply.frameCount) {
    NoteNotDelivered(frameIndex);
    return nullptr;
  }
  const Clock::time_point begin = Clock::now();
  bool ok = true;
  void* pixels = g_export.frame.data();
  if (supply.preloaded) {
    pixels = supply.preloaded->Frame(frameIndex);
  } else if (supply.rawFrames) {
    ok = ReadRawFrame(*supply.rawFrames, frameIndex, g_export.frame.data());
    if (!ok) ++g_export.framesUnreadable;
  } else {
    RenderDemoFrame(frameIndex, supply.frameCount, supply.width, supply.height,
                    g_export.frame.data());
  }
  g_export.fetching += Clock::now() - begin;
  if (!ok) {
    NoteNotDelivered(frameIndex);
    return nullptr;
  }
  ++g_export.framesHandedOut;
  g_export.fetched[static_cast<std::size_t>(frameIndex)] = true;
  return pixels;
}

bool IsAborted() {
  const int abortAfter = g_export.supply.abortAfter;
  // Ctrl+C is answered here, at the plug-in's next abort query.
  const bool aborted = InterruptAsked() || (abortAfter >= 0 && g_export.currentIndex >= abortAfter);
  if (aborted && g_export.abortedAt < 0) g_export.abortedAt = g_export.currentIndex;
  return aborted;
}

bool ReportProgress(int currentIndex, int total) {
  (void)total;
  g_export.currentIndex = currentIndex;
  DrawProgress(currentIndex, false);
  return true;
}

// Sets the callbacks up for an export from supply and puts them in the job.
void PrepareExportCallbacks(const FrameSupply& supply, OutputJob& job) {
  g_export = RunningExport{};
  g_export.supply = supply;
  if (!supply.preloaded)
    g_export.frame.assign(
        static_cast<std::size_t>(supply.width) * supply.height * kHf64WordsPerPixel, 0);
  g_export.fetched.assign(static_cast<std::size_t>(supply.frameCount), false);
  g_export.drawToConsole = ProgressGoesToConsole();
  job.getFrame = GetFrame;
  job.isAborted = IsAborted;
  job.reportProgress = ReportProgress;
}

// Right before the output entry point: the progress bar's clock starts.
void StartExportCallbacks() {
  g_export.start = Clock::now();
  g_export.lastProgressDrawn = g_export.start - std::chrono::hours(1);
}

// Right after it: the progress bar shows its last state. What the
// callbacks saw.
CallbackTally FinishExportCallbacks() {
  if (g_export.supply.frameCount > 0)
    DrawProgress(g_export.abortedAt >= 0 ? g_export.abortedAt : g_export.framesHandedOut, true);
  CallbackTally tally;
  for (std::size_t i = 0; i < g_export.fetched.size(); ++i)
    if (g_export.fetched[i]) tally.fetchedFrames.push_back(static_cast<int>(i));
  tally.framesHandedOut = g_export.framesHandedOut;
  tally.framesUnreadable = g_export.framesUnreadable;
  tally.firstFrameNotDelivered = g_export.firstNotDelivered;
  tally.secondsInGetFrame = Seconds(g_export.fetching);
  tally.abortedAt = g_export.abortedAt;
  tally.abortedBy = InterruptAsked().value_or(InterruptCause::abortAfter);
  return tally;
}

}  // namespace

int FillPreloadedFrames(const HostArguments& arguments, const RawFrameFile* rawFrames,
                        int frameCount, PreloadedFrames& frames, std::u16string_view advice) {
  std::uint64_t freeMemory = FreePhysicalMemory();
  if (freeMemory == 0) freeMemory = UINT64_MAX;  // unknown: the allocation will tell
  const PreloadSize size =
      CheckPreloadSize(frameCount, arguments.width, arguments.height, freeMemory, advice);
  if (!size.fits) {
    PrintError(u"pevrosa-host: " + size.error + u"\n");
    return kExitBadArguments;
  }
  PrintOut(u"Preloading " + CountText(frameCount, u"frame") + u" (" + MebibyteText(size.bytes) +
           u")\n");
  const std::uint64_t frameBytes =
      static_cast<std::uint64_t>(arguments.width) * arguments.height * kHf64BytesPerPixel;
  if (!frames.Allocate(frameCount, frameBytes)) {
    PrintError(u"pevrosa-host: cannot preload " + CountText(frameCount, u"frame") + u": " +
               MebibyteText(size.bytes) + u" of memory cannot be had; " + std::u16string(advice) +
               u"\n");
    return kExitBadArguments;
  }
  for (int i = 0; i < frameCount; ++i) {
    // Where the command answers Ctrl+C itself, the caller says where it stopped.
    if (InterruptAsked()) return kExitInterrupted;
    if (!rawFrames) {
      RenderDemoFrame(i, frameCount, arguments.width, arguments.height, frames.Frame(i));
    } else if (!ReadRawFrame(*rawFrames, i, frames.Frame(i))) {
      PrintError(u"pevrosa-host: cannot read frame " + DecimalText(i) + u" from \"" +
                 arguments.inputPath + u"\"\n");
      return kExitFramesUnreadable;
    }
  }
  return kExitSuccess;
}

bool CallOutputEntry(const LoadedPlugin& plugin, const FrameSupply& supply,
                     const std::u16string& savePath, ExportSummary& summary, CallbackTally& tally) {
  OutputJob job{};
  job.width = supply.width;
  job.height = supply.height;
  job.frameCount = supply.frameCount;
  job.savePath = savePath.c_str();
  PrepareExportCallbacks(supply, job);

  ExportMemory& memory = summary.memory;
  memory.preloadedBytes = supply.preloaded ? supply.preloaded->Bytes() : 0;
  memory.pagefilePeakIsCurrent = PagefilePeakIsCurrentUsage();
  // Everything the host holds is in place: what the peaks gain from here on
  // is the plug-in's.
  memory.before = QueryProcessMemory();
  bool succeeded = false;
  {
    // From here Ctrl+C is the plug-in's to answer, at its next abort query.
    const CatchingInterrupts catching;
    StartExportCallbacks();
    const Clock::time_point start = Clock::now();
    succeeded = plugin.table->outputEntry(&job);
    // Saved at once: the plug-in leaves why it failed as the thread's last
    // error, which the next system call may change.
    const DWORD lastError = GetLastError();
    summary.pluginLastError = succeeded ? 0 : lastError;
    summary.secondsInEntryPoint = Seconds(Clock::now() - start);
    memory.after = QueryProcessMemory();
    tally = FinishExportCallbacks();
  }

  summary.pluginSucceeded = succeeded;
  summary.framesFetched = tally.framesHandedOut;
  summary.framesUnreadable = tally.framesUnreadable;
  summary.secondsInGetFrame = tally.secondsInGetFrame;
  summary.abortedAt = tally.abortedAt;
  summary.abortedBy = tally.abortedBy;
  return succeeded;
}
