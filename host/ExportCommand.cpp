// export: one export job, driven through the plug-in's record as the editor
// drives it, with frames from the demo clip or a raw HF64 file, made or read
// as the plug-in asks for them or, with --preload, all before it starts.
#include <windows.h>

#include <atomic>
#include <chrono>
#include <cstdint>
#include <cstdio>
#include <vector>

#include "host/Commands.h"
#include "host/ConfigDialogDriver.h"
#include "host/ConsoleOutput.h"
#include "host/ContactSheet.h"
#include "host/DemoClip.h"
#include "host/ExitStatus.h"
#include "host/ExportMemory.h"
#include "host/HostText.h"
#include "host/HostWindow.h"
#include "host/OutputFilePattern.h"
#include "host/PluginLibrary.h"
#include "host/PreloadedFrames.h"
#include "host/ProcessMemory.h"
#include "host/ProgressLine.h"
#include "host/RawFrameFile.h"
#include "host/WideText.h"
#include "host/WrittenFiles.h"
#include "plugin/OutputJob.h"

namespace {

using Clock = std::chrono::steady_clock;

// The job's callbacks take no context argument, so the running export lives
// here. One export at a time, on the thread that called the plug-in.
struct RunningExport {
  int width = 0;
  int height = 0;
  int frameCount = 0;
  const RawFrameFile* rawFrames = nullptr;  // null: the demo clip
  const PreloadedFrames* preloaded = nullptr;  // --preload: all the frames
  std::vector<std::uint16_t> frame;            // otherwise: the one handed out
  int abortAfter = -1;
  int currentIndex = -1;  // from the last progress report
  int abortedAt = -1;
  int framesHandedOut = 0;
  int framesUnreadable = 0;
  Clock::duration fetching{};
  Clock::time_point start;
  Clock::time_point lastProgressDrawn;
  bool drawToConsole = false;
};
RunningExport g_export;
std::atomic<bool> g_ctrlCPressed{false};

BOOL WINAPI OnConsoleControl(DWORD event) {
  if (event != CTRL_C_EVENT && event != CTRL_BREAK_EVENT) return FALSE;
  g_ctrlCPressed = true;  // answered at the plug-in's next abort query
  return TRUE;
}

double Seconds(Clock::duration duration) {
  return std::chrono::duration<double>(duration).count();
}

void DrawProgress(int framesDone, bool last) {
  const Clock::time_point now = Clock::now();
  // A console redraws cheaply; a pipe or a log file gets a line a second.
  const auto interval = g_export.drawToConsole ? std::chrono::milliseconds(100)
                                               : std::chrono::milliseconds(1000);
  if (!last && now - g_export.lastProgressDrawn < interval) return;
  g_export.lastProgressDrawn = now;
  ShowProgressLine(FormatProgressLine(framesDone, g_export.frameCount, Seconds(now - g_export.start)),
                   last);
}

void* GetFrame(int frameIndex, std::uint32_t formatCode) {
  if (formatCode != kFrameFormatHf64 || frameIndex < 0 || frameIndex >= g_export.frameCount)
    return nullptr;
  const Clock::time_point begin = Clock::now();
  bool ok = true;
  void* pixels = g_export.frame.data();
  if (g_export.preloaded) {
    pixels = g_export.preloaded->Frame(frameIndex);
  } else if (g_export.rawFrames) {
    ok = ReadRawFrame(*g_export.rawFrames, frameIndex, g_export.frame.data());
    if (!ok) ++g_export.framesUnreadable;
  } else {
    RenderDemoFrame(frameIndex, g_export.frameCount, g_export.width, g_export.height,
                    g_export.frame.data());
  }
  g_export.fetching += Clock::now() - begin;
  if (!ok) return nullptr;
  ++g_export.framesHandedOut;
  return pixels;
}

bool IsAborted() {
  const bool aborted =
      g_ctrlCPressed || (g_export.abortAfter >= 0 && g_export.currentIndex >= g_export.abortAfter);
  if (aborted && g_export.abortedAt < 0) g_export.abortedAt = g_export.currentIndex;
  return aborted;
}

bool ReportProgress(int currentIndex, int total) {
  (void)total;
  g_export.currentIndex = currentIndex;
  DrawProgress(currentIndex, false);
  return true;
}

struct FrameSource {
  std::FILE* file = nullptr;
  RawFrameFile frames;
  ~FrameSource() {
    if (file) std::fclose(file);
  }
};

// Opens and checks --input; false after saying why.
bool OpenRawInput(const HostArguments& arguments, FrameSource& source, int& frameCount) {
  source.file = _wfopen(AsWide(arguments.inputPath), L"rb");
  if (!source.file) {
    PrintError(u"pevrosa-host: cannot open the frame file \"" + arguments.inputPath + u"\"\n");
    return false;
  }
  const RawFrameFileCheck check =
      CheckRawFrameFile(source.file, arguments.width, arguments.height,
                        arguments.frameCountGiven ? arguments.frameCount : -1);
  if (!check.ok) {
    PrintError(u"pevrosa-host: cannot read frames from \"" + arguments.inputPath + u"\": " +
               check.error + u"\n");
    return false;
  }
  source.frames = check.frames;
  frameCount = arguments.frameCountGiven ? arguments.frameCount : check.frames.frameCount;
  return true;
}

// --preload: every frame of the job into memory, before the plug-in is
// called. kExitSuccess, or the exit status after saying why not.
int PreloadFrames(const HostArguments& arguments, const RawFrameFile* rawFrames, int frameCount,
                  PreloadedFrames& frames) {
  std::uint64_t freeMemory = FreePhysicalMemory();
  if (freeMemory == 0) freeMemory = UINT64_MAX;  // unknown: the allocation will tell
  const PreloadSize size = CheckPreloadSize(frameCount, arguments.width, arguments.height,
                                            freeMemory);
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
               MebibyteText(size.bytes) +
               u" of memory cannot be had; export fewer frames, or without --preload\n");
    return kExitBadArguments;
  }
  for (int i = 0; i < frameCount; ++i) {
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

// --config, --number-format, --divide: through the plug-in's own dialog.
bool ApplySettings(const HostArguments& arguments, const LoadedPlugin& plugin) {
  const bool scripted = arguments.numberFormat || arguments.divideRgbByAlpha;
  if (!arguments.openConfigDialog && !scripted) return true;
  if (!plugin.table->configDialogEntry) {
    PrintError(u"pevrosa-host: the plug-in has no settings dialog\n");
    return false;
  }
  const HWND window = CreateHostWindow();
  bool ok = true;
  // The user's choice first; the command line's values then win.
  if (arguments.openConfigDialog) plugin.table->configDialogEntry(window, plugin.module);
  if (scripted) {
    std::u16string error;
    ok = SetSettingsThroughDialog(plugin, window, arguments.numberFormat,
                                  arguments.divideRgbByAlpha, error);
    if (!ok) PrintError(u"pevrosa-host: cannot set the settings: " + error + u"\n");
  }
  // The window stays until the process ends: under Wine with no window
  // manager (Xvfb), hiding a captioned window waits two seconds for one.
  return ok;
}

std::u16string FileNameOf(const std::u16string& path) {
  const std::size_t slash = path.rfind(u'\\');
  return slash == std::u16string::npos ? path : path.substr(slash + 1);
}

// What happened, for the user: the plug-in's answer, an abort, the files
// written, the time taken and the memory used.
std::u16string ExportReport(bool succeeded, int frameCount, const OutputFilePattern& pattern,
                            const std::vector<std::u16string>& written, Clock::duration preloading,
                            Clock::duration took, const ExportMemory& memory) {
  std::u16string report =
      succeeded ? u"The plug-in reported success.\n" : u"The plug-in reported failure.\n";
  if (g_export.abortedAt >= 0)
    report += u"Aborted at frame " + DecimalText(g_export.abortedAt) + u" of " +
              DecimalText(frameCount) +
              (g_ctrlCPressed ? u" (Ctrl+C).\n" : u" (--abort-after).\n");
  if (g_export.framesUnreadable)
    report += CountText(g_export.framesUnreadable, u"frame") + u" could not be read.\n";
  report += u"Wrote " + CountText(written.size(), u"file") + u" to " +
            (pattern.directory.empty() ? std::u16string(u".") : pattern.directory);
  if (!written.empty())
    report += u" (" + FileNameOf(written.front()) +
              (written.size() > 1 ? u" ... " + FileNameOf(written.back()) : u"") + u")";
  report += u".\n";
  if (g_export.preloaded)
    report += u"Preloaded " + CountText(g_export.preloaded->FrameCount(), u"frame") + u" (" +
              MebibyteText(g_export.preloaded->Bytes()) + u") in " +
              FixedText(Seconds(preloading), 3) + u" s, before the export.\n";
  // The plug-in encodes on threads of its own while the host's thread makes
  // the next frames, so the two times overlap: the wall clock is the figure.
  const double seconds = Seconds(took);
  report += u"Took " + FixedText(seconds, 3) +
            u" s (wall clock) in the plug-in's output entry point for " +
            CountText(g_export.framesHandedOut, u"frame");
  if (seconds > 0 && g_export.framesHandedOut > 0)
    report += u": " + FixedText(g_export.framesHandedOut / seconds, 2) + u" frames/s";
  report += u"; " + FixedText(Seconds(g_export.fetching), 3) + u" s of it in getFrame " +
            (g_export.preloaded   ? u"handing out the preloaded frames"
             : g_export.rawFrames ? u"reading the frames"
                                  : u"making the frames") +
            u".\n";
  report += ExportMemoryReport(memory);
  return report;
}

// False after saying why there is no sheet.
bool DrawContactSheet(const std::vector<std::u16string>& written, const std::u16string& sheetPath) {
  if (written.empty()) {
    PrintError(u"pevrosa-host: no contact sheet: no frame files were written\n");
    return false;
  }
  const ContactSheetResult sheet = WriteContactSheet(written, sheetPath);
  if (!sheet.ok) {
    PrintError(u"pevrosa-host: no contact sheet: " + sheet.error + u"\n");
    return false;
  }
  PrintOut(u"Contact sheet: " + sheetPath + u" (" + DecimalText(sheet.shown) + u" of " +
           DecimalText(written.size()) + u" frames" +
           (sheet.failed ? u", " + DecimalText(sheet.failed) + u" unreadable" : u"") + u")\n");
  return true;
}

}  // namespace

int RunExportCommand(const HostArguments& arguments) {
  const PluginLoadResult loaded = LoadPlugin(FullPath(arguments.pluginPath));
  if (!loaded.ok) {
    PrintError(u"pevrosa-host: " + loaded.error + u"\n");
    return kExitPluginUnusable;
  }
  const LoadedPlugin& plugin = loaded.plugin;
  if (!plugin.table->outputEntry) {
    PrintError(u"pevrosa-host: the plug-in has no output entry point\n");
    return kExitPluginUnusable;
  }

  FrameSource source;
  int frameCount = arguments.frameCount;
  if (!arguments.inputPath.empty() && !OpenRawInput(arguments, source, frameCount))
    return kExitFramesUnreadable;
  if (!ApplySettings(arguments, plugin)) return kExitOtherFailure;
  if (plugin.table->configTextEntry)
    PrintOut(u"Settings: " + FromWide(AsWide(plugin.table->configTextEntry())) + u"\n");

  const std::u16string savePath = FullPath(arguments.savePath);
  const OutputFilePattern pattern = OutputFilePatternFor(savePath);
  const FileSnapshot before = SnapshotMatchingFiles(pattern);
  PrintOut(u"Exporting " + CountText(frameCount, u"frame") + u" of " +
           DecimalText(arguments.width) + u" x " + DecimalText(arguments.height) + u" from " +
           (arguments.inputPath.empty() ? std::u16string(u"the demo clip") : arguments.inputPath) +
           u" to " + savePath + u"\n");

  const RawFrameFile* rawFrames = arguments.inputPath.empty() ? nullptr : &source.frames;
  PreloadedFrames preloaded;
  Clock::duration preloading{};
  if (arguments.preload) {
    const Clock::time_point begin = Clock::now();
    const int status = PreloadFrames(arguments, rawFrames, frameCount, preloaded);
    if (status != kExitSuccess) return status;
    preloading = Clock::now() - begin;
  }

  g_export = RunningExport{};
  g_export.width = arguments.width;
  g_export.height = arguments.height;
  g_export.frameCount = frameCount;
  g_export.rawFrames = rawFrames;
  if (arguments.preload)
    g_export.preloaded = &preloaded;
  else
    g_export.frame.assign(static_cast<std::size_t>(arguments.width) * arguments.height *
                              kHf64WordsPerPixel,
                          0);
  g_export.abortAfter = arguments.abortAfter;
  g_export.drawToConsole = ProgressGoesToConsole();

  OutputJob job{};
  job.width = arguments.width;
  job.height = arguments.height;
  job.frameCount = frameCount;
  job.savePath = savePath.c_str();
  job.getFrame = GetFrame;
  job.isAborted = IsAborted;
  job.reportProgress = ReportProgress;

  g_ctrlCPressed = false;
  SetConsoleCtrlHandler(OnConsoleControl, TRUE);
  ExportMemory memory;
  memory.preloadedBytes = preloaded.Bytes();
  memory.pagefilePeakIsCurrent = PagefilePeakIsCurrentUsage();
  // Everything the host holds is in place: what the peaks gain from here on
  // is the plug-in's.
  memory.before = QueryProcessMemory();
  g_export.start = Clock::now();
  g_export.lastProgressDrawn = g_export.start - std::chrono::hours(1);
  const bool succeeded = plugin.table->outputEntry(&job);
  const Clock::duration took = Clock::now() - g_export.start;
  memory.after = QueryProcessMemory();
  SetConsoleCtrlHandler(OnConsoleControl, FALSE);
  if (frameCount > 0)
    DrawProgress(g_export.abortedAt >= 0 ? g_export.abortedAt : g_export.framesHandedOut, true);

  const std::vector<std::u16string> written = FilesWrittenSince(pattern, before);
  PrintOut(ExportReport(succeeded, frameCount, pattern, written, preloading, took, memory));

  int status = succeeded ? kExitSuccess : kExitPluginFailed;
  if (!arguments.contactSheetPath.empty() &&
      !DrawContactSheet(written, FullPath(arguments.contactSheetPath)) && status == kExitSuccess)
    status = kExitOtherFailure;
  return status;
}
