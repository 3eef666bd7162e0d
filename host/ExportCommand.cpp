// export: one export job, driven through the plug-in's record as the editor
// drives it, with frames from the demo clip or a raw HF64 file, made or read
// as the plug-in asks for them or, with --preload, all before it starts.
#include <chrono>
#include <optional>
#include <string>
#include <vector>

#include "host/Commands.h"
#include "host/ConsoleOutput.h"
#include "host/ExitStatus.h"
#include "host/ExportCallbacks.h"
#include "host/ExportContactSheet.h"
#include "host/ExportSummary.h"
#include "host/FillPreloadedFrames.h"
#include "host/FolderSnapshot.h"
#include "host/FrameFileNames.h"
#include "host/FullPath.h"
#include "host/LoadPluginOrSay.h"
#include "host/MessageText.h"
#include "host/OutputFilePattern.h"
#include "host/PluginTexts.h"
#include "host/ProcessMemory.h"
#include "host/RawInput.h"
#include "host/SettingsForExport.h"
#include "host/SettingsTextNumberFormat.h"
#include "host/SummaryFile.h"
#include "host/WrittenFrameFiles.h"

namespace {

using Clock = std::chrono::steady_clock;

double Seconds(Clock::duration duration) { return std::chrono::duration<double>(duration).count(); }

// The plug-in's output entry point over the job, with the memory and the
// time around it and what the callbacks saw, into the summary.
bool CallOutputEntry(const LoadedPlugin& plugin, const FrameSupply& supply,
                     const std::u16string& savePath, ExportSummary& summary, CallbackTally& tally) {
  OutputJob job{};
  job.width = supply.width;
  job.height = supply.height;
  job.frameCount = supply.frameCount;
  job.savePath = savePath.c_str();
  // Must come before the first memory reading: without --preload this allocates the frame buffer,
  // which would otherwise be counted as the plug-in's. The supply is copied, but its pointers
  // still refer to the caller's objects.
  PrepareExportCallbacks(supply, job);

  ExportMemory& memory = summary.memory;
  memory.preloadedBytes = supply.preloaded ? supply.preloaded->Bytes() : 0;
  memory.pagefilePeakIsCurrent = PagefilePeakIsCurrentUsage();
  // Everything the host holds is in place: what the peaks gain from here on
  // is the plug-in's.
  memory.before = QueryProcessMemory();
  StartExportCallbacks();
  // The plug-in calls getFrame from inside its entry point, so this time includes
  // secondsInGetFrame.
  const Clock::time_point start = Clock::now();
  const bool succeeded = plugin.table->outputEntry(&job);
  summary.secondsInEntryPoint = Seconds(Clock::now() - start);
  // Read before FinishExportCallbacks, whose list of frame indexes is memory of the host's own.
  memory.after = QueryProcessMemory();
  tally = FinishExportCallbacks();

  summary.pluginSucceeded = succeeded;
  summary.framesFetched = tally.framesHandedOut;
  summary.framesUnreadable = tally.framesUnreadable;
  summary.secondsInGetFrame = tally.secondsInGetFrame;
  summary.abortedAt = tally.abortedAt;
  summary.abortedByCtrlC = tally.abortedByCtrlC;
  return succeeded;
}

// Folder and name are joined as they stand, so folder must already end in its separator, as the
// search in SnapshotMatchingFiles also expects.
std::vector<std::u16string> PathsIn(const std::u16string& folder,
                                    const std::vector<std::u16string>& names) {
  std::vector<std::u16string> paths;
  for (const std::u16string& name : names) paths.push_back(folder + name);
  return paths;
}

}  // namespace

// Whatever can fail early is tried before the export: summary file, plug-in, input, settings,
// preloading. A failure there returns its status at once, before any summary is written. Once the
// plug-in has been called, the function runs to its end, so the written files, the contact sheet
// and the summary are dealt with even when the plug-in reports failure.
int RunExportCommand(const HostArguments& arguments) {
  SummaryFile summaryFile;
  // Opened before anything else, so that a path that cannot be used ends the run before time is
  // spent on an export.
  if (!arguments.summaryJsonPath.empty() &&
      !OpenSummaryFile(FullPath(arguments.summaryJsonPath), summaryFile))
    return kExitOtherFailure;

  LoadedPlugin plugin;
  if (!LoadPluginOrSay(arguments.pluginPath, plugin)) return kExitPluginUnusable;
  if (!plugin.table->outputEntry) {
    PrintError(u"pevrosa-host: the plug-in has no output entry point\n");
    return kExitPluginUnusable;
  }

  RawInput input;
  // A copy, since arguments is const and OpenRawInput is handed the count together with input.
  // Everything below uses this one, not arguments.frameCount.
  int frameCount = arguments.frameCount;
  if (!arguments.inputPath.empty() && !OpenRawInput(arguments, input, frameCount))
    return kExitFramesUnreadable;
  if (!ApplyExportSettings(arguments, plugin)) return kExitOtherFailure;
  // Read after the settings are applied, so the text printed here and the number format taken from
  // it below are the ones the export runs with.
  const std::optional<std::u16string> settingsText = SettingsTextOf(plugin);
  if (settingsText) PrintOut(u"Settings: " + *settingsText + u"\n");

  ExportSummary summary;
  summary.frameCount = frameCount;
  summary.frameSource =
      arguments.inputPath.empty() ? FrameSourceKind::demoClip : FrameSourceKind::rawFile;
  // This format decides which file names are looked for after the export; a different one from the
  // plug-in's would miss its files.
  summary.numberFormat = NumberFormatOfExport(settingsText, arguments.numberFormat);

  const std::u16string savePath = FullPath(arguments.savePath);
  const OutputFilePattern pattern = OutputFilePatternFor(savePath);
  summary.folder = pattern.directory;
  // Must be taken before the plug-in can write anything, since files are later recognised as this
  // export's by how they differ from this snapshot.
  const FileSnapshot before = SnapshotMatchingFiles(pattern);
  PrintOut(u"Exporting " + CountText(frameCount, u"frame") + u" of " +
           DecimalText(arguments.width) + u" x " + DecimalText(arguments.height) + u" from " +
           (arguments.inputPath.empty() ? std::u16string(u"the demo clip") : arguments.inputPath) +
           u" to " + savePath + u"\n");

  FrameSupply supply;
  supply.width = arguments.width;
  supply.height = arguments.height;
  supply.frameCount = frameCount;
  // Null selects the demo clip. The supply only points at input.frames and, further down, at
  // preloaded, so both are locals of this function and outlive the plug-in's call.
  supply.rawFrames = arguments.inputPath.empty() ? nullptr : &input.frames;
  supply.abortAfter = arguments.abortAfter;
  PreloadedFrames preloaded;
  if (arguments.preload) {
    const Clock::time_point begin = Clock::now();
    const int status = FillPreloadedFrames(arguments, supply.rawFrames, frameCount, preloaded);
    // FillPreloadedFrames has already printed the reason, so its status is passed on as it is.
    if (status != kExitSuccess) return status;
    summary.preload =
        PreloadFigures{preloaded.FrameCount(), preloaded.Bytes(), Seconds(Clock::now() - begin)};
    supply.preloaded = &preloaded;
  }

  CallbackTally tally;
  const bool succeeded = CallOutputEntry(plugin, supply, savePath, summary, tally);
  // Exactly this export's files: the names its number format gives the
  // frames it fetched, and of those only the ones it changed.
  summary.writtenFiles =
      WrittenFrameFiles(FrameFileNames(savePath, summary.numberFormat, tally.fetchedFrames), before,
                        SnapshotMatchingFiles(pattern));
  PrintOut(FormatExportSummaryProse(summary));

  // The first failure decides the status. If the plug-in fails and then the contact sheet does
  // too, the status stays 1; if only the sheet fails, it becomes 5.
  int status = succeeded ? kExitSuccess : kExitPluginFailed;
  // The status is tested last on purpose: the sheet is drawn after a failed export as well, and
  // the test only keeps an earlier failure from being replaced.
  if (!arguments.contactSheetPath.empty() &&
      !DrawContactSheetOrSay(PathsIn(summary.folder, summary.writtenFiles),
                             FullPath(arguments.contactSheetPath)) &&
      status == kExitSuccess)
    status = kExitOtherFailure;
  if (summaryFile.file) {
    // Stored before the JSON is formatted, so the file carries the status including a failed
    // contact sheet. A failure to write the summary itself can only show in the returned status.
    summary.exitStatus = status;
    if (!WriteSummaryFile(summaryFile, FormatExportSummaryJson(summary)) && status == kExitSuccess)
      status = kExitOtherFailure;
  }
  return status;
}
