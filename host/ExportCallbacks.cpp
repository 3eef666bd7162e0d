/*
 * Supplies an export's frames, answers its abort queries and draws its progress.
 * PrepareExportCallbacks resets g_export and fills in the job, StartExportCallbacks starts the
 * clock and takes over Ctrl+C, and FinishExportCallbacks hands Ctrl+C back and turns the state
 * into a tally; they must run in that order around the plug-in's call. In between, ReportProgress
 * stores the current index, which IsAborted compares with the abort limit.
 */
#include "host/ExportCallbacks.h"

#include <windows.h>

#include <atomic>
#include <chrono>
#include <cstdint>

#include "host/ConsoleOutput.h"
#include "host/DemoClip.h"
#include "host/ProgressLine.h"

namespace {

using Clock = std::chrono::steady_clock;

struct RunningExport {
  FrameSupply supply;
  std::vector<std::uint16_t> frame;  // without --preload: the one handed out
  std::vector<bool> fetched;         // by frame index
  int currentIndex = -1;             // from the last progress report
  int abortedAt = -1;
  int framesHandedOut = 0;
  int framesUnreadable = 0;
  Clock::duration fetching{};
  Clock::time_point start;
  Clock::time_point lastProgressDrawn;
  bool drawToConsole = false;
};
RunningExport g_export;
// Atomic because Windows runs the console handler on a thread of its own while the exporting
// thread reads the flag.
std::atomic<bool> g_ctrlCPressed{false};

double Seconds(Clock::duration duration) { return std::chrono::duration<double>(duration).count(); }

BOOL WINAPI OnConsoleControl(DWORD event) {
  // FALSE passes other events, such as closing the console, to the next handler. TRUE for Ctrl+C
  // keeps the default handler from ending the process in the middle of the export.
  if (event != CTRL_C_EVENT && event != CTRL_BREAK_EVENT) return FALSE;
  g_ctrlCPressed = true;  // answered at the plug-in's next abort query
  return TRUE;
}

void DrawProgress(int framesDone, bool last) {
  const Clock::time_point now = Clock::now();
  // A console redraws cheaply; a pipe or a log file gets a line a second.
  const auto interval =
      g_export.drawToConsole ? std::chrono::milliseconds(100) : std::chrono::milliseconds(1000);
  if (!last && now - g_export.lastProgressDrawn < interval) return;
  g_export.lastProgressDrawn = now;
  ShowProgressLine(
      FormatProgressLine(framesDone, g_export.supply.frameCount, Seconds(now - g_export.start)),
      last);
}

// A format other than HF64 or an index outside the clip gets null and leaves the counts alone.
// Without preloading every call fills the same buffer, so a frame's pixels last only until the
// next call.
void* GetFrame(int frameIndex, std::uint32_t formatCode) {
  const FrameSupply& supply = g_export.supply;
  if (formatCode != kFrameFormatHf64 || frameIndex < 0 || frameIndex >= supply.frameCount)
    return nullptr;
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
  // Added before the failure return, so the time spent on an unreadable frame counts too.
  g_export.fetching += Clock::now() - begin;
  if (!ok) return nullptr;
  ++g_export.framesHandedOut;
  g_export.fetched[static_cast<std::size_t>(frameIndex)] = true;
  return pixels;
}

bool IsAborted() {
  const int abortAfter = g_export.supply.abortAfter;
  const bool aborted = g_ctrlCPressed || (abortAfter >= 0 && g_export.currentIndex >= abortAfter);
  // Only the first yes is recorded. With abortAfter 3, the first query after progress report 3
  // says yes and abortedAt stays 3, whatever is reported later.
  if (aborted && g_export.abortedAt < 0) g_export.abortedAt = g_export.currentIndex;
  return aborted;
}

bool ReportProgress(int currentIndex, int total) {
  (void)total;
  g_export.currentIndex = currentIndex;
  DrawProgress(currentIndex, false);
  return true;
}

}  // namespace

void PrepareExportCallbacks(const FrameSupply& supply, OutputJob& job) {
  g_export = RunningExport{};
  g_export.supply = supply;
  // Preloaded frames are handed out from their own memory, so the single buffer is only needed
  // without them.
  if (!supply.preloaded)
    g_export.frame.assign(
        static_cast<std::size_t>(supply.width) * supply.height * kHf64WordsPerPixel, 0);
  g_export.fetched.assign(static_cast<std::size_t>(supply.frameCount), false);
  g_export.drawToConsole = ProgressGoesToConsole();
  job.getFrame = GetFrame;
  job.isAborted = IsAborted;
  job.reportProgress = ReportProgress;
}

void StartExportCallbacks() {
  g_ctrlCPressed = false;
  SetConsoleCtrlHandler(OnConsoleControl, TRUE);
  g_export.start = Clock::now();
  // An hour back is longer than either drawing interval, so the first progress report is drawn at
  // once.
  g_export.lastProgressDrawn = g_export.start - std::chrono::hours(1);
}

CallbackTally FinishExportCallbacks() {
  SetConsoleCtrlHandler(OnConsoleControl, FALSE);
  if (g_export.supply.frameCount > 0)
    DrawProgress(g_export.abortedAt >= 0 ? g_export.abortedAt : g_export.framesHandedOut, true);
  CallbackTally tally;
  // Walking the flags by index gives the ascending order and lists a frame once even if it was
  // fetched twice; framesHandedOut counts both fetches.
  for (std::size_t i = 0; i < g_export.fetched.size(); ++i)
    if (g_export.fetched[i]) tally.fetchedFrames.push_back(static_cast<int>(i));
  tally.framesHandedOut = g_export.framesHandedOut;
  tally.framesUnreadable = g_export.framesUnreadable;
  tally.secondsInGetFrame = Seconds(g_export.fetching);
  tally.abortedAt = g_export.abortedAt;
  tally.abortedByCtrlC = g_ctrlCPressed;
  return tally;
}
