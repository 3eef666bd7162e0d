// export: one export job, driven through the plug-in's record as the editor
// drives it, with frames from the demo clip or a raw HF64 file, made or read
// as the plug-in asks for them or, with --preload, all before it starts.
#include <algorithm>
#include <chrono>
#include <optional>
#include <string>
#include <vector>

#include "host/core/ExportSummary.h"
#include "host/core/FolderSavePath.h"
#include "host/core/FrameFileNames.h"
#include "host/core/MessageText.h"
#include "host/core/RawFrameFile.h"
#include "host/windows/Commands.h"
#include "host/windows/ContactSheet.h"
#include "host/windows/FramePathProbe.h"
#include "host/windows/HostOutput.h"
#include "host/windows/PluginExport.h"
#include "host/windows/PluginLibrary.h"
#include "host/windows/SettingsDialog.h"
#include "host/windows/Win32.h"

namespace {

using Clock = std::chrono::steady_clock;

double Seconds(Clock::duration duration) { return std::chrono::duration<double>(duration).count(); }

// The files in a save path's folder that can be frame files of it, with
// their last write times: taken before and after the export, to tell the
// files it wrote from stale ones.
FileSnapshot SnapshotMatchingFiles(const OutputFilePattern& pattern) {
  FileSnapshot files;
  if (!pattern.splits) return files;
  // Wildcards in the name itself would widen the search; the check below
  // keeps only true matches.
  const std::u16string search = pattern.directory + u"*";
  WIN32_FIND_DATAW found;
  const HANDLE find = FindFirstFileW(AsWide(search), &found);
  if (find == INVALID_HANDLE_VALUE) return files;
  do {
    if (found.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) continue;
    const std::u16string name = FromWide(found.cFileName);
    if (!MatchesOutputFilePattern(pattern, name)) continue;
    files[name] = static_cast<std::uint64_t>(found.ftLastWriteTime.dwHighDateTime) << 32 |
                  found.ftLastWriteTime.dwLowDateTime;
  } while (FindNextFileW(find, &found));
  FindClose(find);
  return files;
}

std::vector<std::u16string> PathsIn(const std::u16string& folder,
                                    const std::vector<std::u16string>& names) {
  std::vector<std::u16string> paths;
  for (const std::u16string& name : names) paths.push_back(folder + name);
  return paths;
}

}  // namespace

int RunExportCommand(const HostArguments& arguments) {
  SummaryFile summaryFile;
  if (!OpenSummaryFile(arguments.summaryJsonPath, summaryFile)) return kExitOtherFailure;

  LoadedPlugin plugin;
  if (!LoadPluginToExportOrSay(arguments.pluginPath, plugin)) return kExitPluginUnusable;

  RawInput input;
  int frameCount = arguments.frameCount;
  std::u16string inputError;
  if (!arguments.inputPath.empty() && !OpenRawInput(arguments, input, frameCount, inputError)) {
    PrintError(u"pevrosa-host: " + inputError + u"\n");
    return kExitFramesUnreadable;
  }
  if (const int status = ApplyExportSettings(arguments, plugin); status != kExitSuccess)
    return status;
  const std::optional<std::u16string> settingsText = SettingsTextOf(plugin);
  if (settingsText) PrintOut(u"Settings: " + *settingsText + u"\n");

  ExportSummary summary;
  summary.frameCount = frameCount;
  summary.frameSource =
      arguments.inputPath.empty() ? FrameSourceKind::demoClip : FrameSourceKind::rawFile;
  summary.numberFormat = NumberFormatOfExport(settingsText, arguments.numberFormat);
  summary.divideRgbByAlpha =
      settingsText ? DivideRgbByAlphaOfSettingsText(*settingsText) : std::nullopt;
  summary.width = arguments.width;
  summary.height = arguments.height;
  summary.identity = QuerySummaryIdentity(plugin, arguments.pluginPath);

  const std::u16string savePath = SavePathAsTheEditorGivesIt(arguments.savePath);
  summary.savePath = savePath;
  const OutputFilePattern pattern = OutputFilePatternFor(savePath);
  summary.folder = pattern.directory;
  const FileSnapshot before = SnapshotMatchingFiles(pattern);
  const DWORD saveAttributes = GetFileAttributesW(AsWide(savePath));
  if (saveAttributes != INVALID_FILE_ATTRIBUTES && (saveAttributes & FILE_ATTRIBUTE_DIRECTORY))
    PrintError(u"pevrosa-host: warning: " + FolderSavePathWarning(savePath, summary.numberFormat) +
               u"\n");
  PrintOut(u"Exporting " + CountText(frameCount, u"frame") + u" of " +
           DecimalText(arguments.width) + u" x " + DecimalText(arguments.height) + u" from " +
           (arguments.inputPath.empty() ? std::u16string(u"the demo clip") : arguments.inputPath) +
           u" to " + savePath + u"\n");

  FrameSupply supply;
  supply.width = arguments.width;
  supply.height = arguments.height;
  supply.frameCount = frameCount;
  supply.rawFrames = arguments.inputPath.empty() ? nullptr : &input.frames;
  supply.abortAfter = arguments.abortAfter;
  PreloadedFrames preloaded;
  if (arguments.preload) {
    const Clock::time_point begin = Clock::now();
    const int status = FillPreloadedFrames(arguments, supply.rawFrames, frameCount, preloaded);
    if (status != kExitSuccess) return status;
    summary.preload =
        PreloadFigures{preloaded.FrameCount(), preloaded.Bytes(), Seconds(Clock::now() - begin)};
    supply.preloaded = &preloaded;
  }

  CallbackTally tally;
  // The call on the folder's own clock: what changed between the markers
  // changed during it, wherever the folder's file system keeps its time.
  CallWindow window;
  window.start = FolderClockNow(pattern.directory);
  const bool succeeded = CallOutputEntry(plugin, supply, savePath, summary, tally);
  window.end = FolderClockNow(pattern.directory);
  std::vector<bool> handedOut(static_cast<std::size_t>(std::max(frameCount, 0)), false);
  for (const int frame : tally.fetchedFrames) handedOut[static_cast<std::size_t>(frame)] = true;
  // Exactly this export's files: at the names of the frames it handed out,
  // changed during the call, PNGs of its size.
  const FrameFileCounts counts = CountFrameFiles(
      savePath, summary.numberFormat, frameCount, handedOut, before, SnapshotMatchingFiles(pattern),
      window, [&](const std::u16string& name) {
        return IsPngOfSize(pattern.directory + name, arguments.width, arguments.height);
      });
  summary.writtenFiles = counts.written;
  summary.filesByAnotherProgram = counts.byAnotherProgram;
  summary.framesWritten = counts.framesWritten;
  if (!succeeded) {
    FailedExportFacts facts;
    facts.savePath = savePath;
    facts.numberFormat = summary.numberFormat;
    facts.frameCount = frameCount;
    facts.systemError = summary.pluginLastError;
    facts.firstFrameWithoutFile = counts.firstFrameWithoutFile;
    facts.firstFrameNotDelivered = tally.firstFrameNotDelivered;
    facts.folderWasThere = window.start.has_value();
    summary.failure =
        DiagnoseFailedExportOnDisk(facts, arguments.width, arguments.height, summary.writtenFiles);
  }
  PrintOut(FormatExportSummaryProse(summary));
  // The reason also goes to the standard error, where errors are looked for.
  if (!succeeded) PrintError(u"pevrosa-host: " + ExportFailureText(summary) + u"\n");

  int status = !succeeded               ? kExitPluginFailed
               : summary.abortedAt >= 0 ? kExitInterrupted
                                        : kExitSuccess;
  if (!arguments.contactSheetPath.empty() &&
      !DrawContactSheetOrSay(PathsIn(summary.folder, summary.writtenFiles),
                             FullPath(arguments.contactSheetPath)))
    status = ExitStatusAfterFiles(status, false);
  if (summaryFile.file) {
    summary.exitStatus = status;
    if (!WriteSummaryFile(summaryFile, FormatExportSummaryJson(summary)))
      status = ExitStatusAfterFiles(status, false);
  }
  return status;
}
