// bench: the same export of the demo clip at 1920 x 1080, its frames
// preloaded, once with the process held to one core and once on every core
// it may use, as bench/export-throughput.sh measures it under Wine, and then
// GDI+'s own saves of one of those frames, apart from the plug-in, so that a
// user on Windows can tell us whether GDI+ saves run side by side there.
#include <windows.h>
// The processor's own brand string, where Windows names none.
#include <cpuid.h>

#include <chrono>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <optional>
#include <string>
#include <vector>

#include "export/WorkerPlacement.h"
#include "host/core/BenchReport.h"
#include "host/core/FrameFileNames.h"
#include "host/core/MessageText.h"
#include "host/windows/Commands.h"
#include "host/windows/ConsoleInterrupt.h"
#include "host/windows/FramePathProbe.h"
#include "host/windows/GdiplusProbe.h"
#include "host/windows/HostOutput.h"
#include "host/windows/PluginExport.h"
#include "host/windows/PluginLibrary.h"
#include "host/windows/Win32.h"

namespace {

std::u16string Trimmed(std::u16string text) {
  const auto isBlank = [](char16_t c) { return c == u' ' || c == u'\0'; };
  while (!text.empty() && isBlank(text.back())) text.pop_back();
  std::size_t start = 0;
  while (start < text.size() && isBlank(text[start])) ++start;
  return text.substr(start);
}

// The name Windows keeps for the first processor, or else the processor's
// own brand string.
std::u16string ProcessorName() {
  wchar_t name[256] = {};
  DWORD bytes = sizeof name;
  if (RegGetValueW(HKEY_LOCAL_MACHINE, L"HARDWARE\\DESCRIPTION\\System\\CentralProcessor\\0",
                   L"ProcessorNameString", RRF_RT_REG_SZ, nullptr, name, &bytes) == ERROR_SUCCESS) {
    std::u16string text = Trimmed(FromWide(name));
    if (!text.empty()) return text;
  }
  unsigned int words[12] = {};
  unsigned int highest = 0, unused = 0;
  if (!__get_cpuid(0x80000000u, &highest, &unused, &unused, &unused) || highest < 0x80000004u)
    return u"unknown";
  for (unsigned int leaf = 0; leaf < 3; ++leaf)
    __get_cpuid(0x80000002u + leaf, &words[leaf * 4], &words[leaf * 4 + 1], &words[leaf * 4 + 2],
                &words[leaf * 4 + 3]);
  char brand[sizeof words + 1] = {};
  std::memcpy(brand, words, sizeof words);
  const std::u16string text = Trimmed(WidenAscii(brand));
  return text.empty() ? u"unknown" : text;
}

// Where the frames go: a folder of the user's, whose files stay, or a new
// temporary one that goes again with everything the exports wrote into it.
struct BenchFolder {
  std::u16string path;  // with its last backslash
  bool temporary = false;
  std::vector<std::u16string> fileNames;  // what the exports write there

  BenchFolder() = default;
  BenchFolder(const BenchFolder&) = delete;
  BenchFolder& operator=(const BenchFolder&) = delete;
  ~BenchFolder() {
    if (!temporary) return;
    for (const std::u16string& name : fileNames) DeleteFileW(AsWide(path + name));
    if (!RemoveDirectoryW(AsWide(path)))
      PrintError(u"pevrosa-host: cannot remove the temporary folder \"" + path + u"\"\n");
  }
};

bool OpenBenchFolder(const std::u16string& given, BenchFolder& folder) {
  if (!given.empty()) {
    folder.path = FullPath(given);
    if (folder.path.back() != u'\\') folder.path += u'\\';
    const DWORD attributes = GetFileAttributesW(AsWide(folder.path));
    if (attributes == INVALID_FILE_ATTRIBUTES || !(attributes & FILE_ATTRIBUTE_DIRECTORY)) {
      PrintError(u"pevrosa-host: there is no folder \"" + folder.path + u"\"\n");
      return false;
    }
    return true;
  }
  wchar_t temporary[MAX_PATH + 1];
  const DWORD length = GetTempPathW(MAX_PATH + 1, temporary);
  folder.path =
      FromWide(temporary) + u"pevrosa-bench-" + DecimalText(GetCurrentProcessId()) + u"\\";
  if (length == 0 || !CreateDirectoryW(AsWide(folder.path), nullptr)) {
    PrintError(u"pevrosa-host: cannot make the temporary folder \"" + folder.path + u"\": " +
               SystemErrorText(GetLastError()) + u"\n");
    return false;
  }
  folder.temporary = true;
  return true;
}

// FNV-1a of a file's bytes, to tell whether two runs wrote the same file;
// nothing when it cannot be read.
std::optional<std::uint64_t> FileHash(const std::u16string& path) {
  std::FILE* file = _wfopen(AsWide(path), L"rb");
  if (!file) return std::nullopt;
  std::uint64_t hash = 0xCBF29CE484222325u;
  unsigned char block[1 << 16];
  std::size_t read;
  while ((read = std::fread(block, 1, sizeof block, file)) > 0)
    for (std::size_t i = 0; i < read; ++i) hash = (hash ^ block[i]) * 0x100000001B3u;
  const bool ok = !std::ferror(file);
  std::fclose(file);
  if (!ok) return std::nullopt;
  return hash;
}

std::vector<std::optional<std::uint64_t>> FileHashes(const BenchFolder& folder) {
  std::vector<std::optional<std::uint64_t>> hashes;
  for (const std::u16string& name : folder.fileNames)
    hashes.push_back(FileHash(folder.path + name));
  return hashes;
}

// One export into an emptied folder; false after saying why it failed, or
// when it was interrupted.
bool RunOnce(const LoadedPlugin& plugin, const FrameSupply& supply, const BenchFolder& folder,
             std::u16string_view numberFormat, int cores, BenchRun& run) {
  for (const std::u16string& name : folder.fileNames) DeleteFileW(AsWide(folder.path + name));
  PrintOut(u"Exporting on " + CountText(cores, u"core") + u"\n");
  ExportSummary summary;
  CallbackTally tally;
  const bool succeeded =
      CallOutputEntry(plugin, supply, folder.path + u"bench.png", summary, tally);
  const ExportMemory& memory = summary.memory;
  run.cores = cores;
  run.frames = summary.framesFetched;
  run.seconds = summary.secondsInEntryPoint;
  run.memoryGrowthBytes = GrowthDuringExport(memory.before.workingSet, memory.before.peakWorkingSet,
                                             memory.after.peakWorkingSet)
                              .bytes;
  if (InterruptAsked()) return false;
  if (!succeeded) {
    // The folder held none of these names before the run: those there now
    // are its own.
    std::vector<std::u16string> written;
    FailedExportFacts facts;
    for (const std::u16string& name : folder.fileNames) {
      const DWORD attributes = GetFileAttributesW(AsWide(folder.path + name));
      if (attributes != INVALID_FILE_ATTRIBUTES && !(attributes & FILE_ATTRIBUTE_DIRECTORY))
        written.push_back(name);
      else if (facts.firstFrameWithoutFile < 0)
        facts.firstFrameWithoutFile = static_cast<int>(&name - folder.fileNames.data());
    }
    facts.savePath = folder.path + u"bench.png";
    facts.numberFormat = numberFormat;
    facts.frameCount = supply.frameCount;
    facts.systemError = summary.pluginLastError;
    facts.firstFrameNotDelivered = tally.firstFrameNotDelivered;
    facts.folderWasThere = true;  // the bench's own, made before the runs
    const FrameFailure failure =
        DiagnoseFailedExportOnDisk(facts, supply.width, supply.height, written);
    const std::u16string where =
        u": it " + FrameFailureText(failure, supply.frameCount, summary.framesFetched);
    PrintError(u"pevrosa-host: the plug-in reported failure on " + CountText(cores, u"core") +
               where + u"\n" + CountText(static_cast<int>(written.size()), u"frame") + u" of " +
               DecimalText(supply.frameCount) + u" written.\n");
  }
  return succeeded;
}

// bench's phases one after another: each begins as --abort-after wants it,
// and once an interrupt has asked bench to stop, the report names the phase
// it stopped in and nothing more is measured.
struct BenchPhaseSteps {
  std::optional<BenchPhase> abortAfter;
  BenchReport& report;

  void Begin(BenchPhase phase) {
    if (abortAfter == phase) AskToStopAsByCtrlC();
  }
  // Whether phase was interrupted; the report then says so.
  bool Interrupted(BenchPhase phase) {
    const std::optional<InterruptCause> cause = InterruptAsked();
    if (cause) report.interrupted = Interruption{std::u16string(BenchPhaseName(phase)), *cause};
    return cause.has_value();
  }
};

// What ran, then the line that says where it stopped, and the summary
// marked so.
int EndInterrupted(BenchReport& report, SummaryFile& summaryFile) {
  report.exitStatus = kExitInterrupted;
  PrintOut(FormatBenchProse(report));
  PrintError(InterruptedLine(u"bench", u"phase", *report.interrupted,
                             report.allCores  ? u"GDI+'s own saves were not measured"
                             : report.oneCore ? u"no speed-up was measured"
                                              : u"nothing was measured") +
             u"\n");
  if (summaryFile.file) WriteSummaryFile(summaryFile, FormatBenchJson(report));
  return kExitInterrupted;
}

}  // namespace

int RunBenchCommand(const HostArguments& arguments) {
  SummaryFile summaryFile;
  if (!OpenSummaryFile(arguments.summaryJsonPath, summaryFile)) return kExitOtherFailure;
  // From here bench answers Ctrl+C itself, in every phase, so that it can
  // say what ran and clear its folder.
  const CatchingInterrupts catching;

  LoadedPlugin plugin;
  if (!LoadPluginToExportOrSay(arguments.pluginPath, plugin)) return kExitPluginUnusable;
  DWORD_PTR processMask = 0, systemMask = 0;
  if (!GetProcessAffinityMask(GetCurrentProcess(), &processMask, &systemMask) || processMask == 0) {
    PrintError(u"pevrosa-host: cannot read which cores the process may use: " +
               SystemErrorText(GetLastError()) + u"\n");
    return kExitOtherFailure;
  }

  BenchFolder folder;
  if (!OpenBenchFolder(arguments.folderPath, folder)) return kExitOtherFailure;
  // A new load has the default settings: the names follow the default format.
  std::vector<int> frames(static_cast<std::size_t>(arguments.frameCount));
  for (int i = 0; i < arguments.frameCount; ++i) frames[static_cast<std::size_t>(i)] = i;
  const std::u16string numberFormat = NumberFormatOfExport(SettingsTextOf(plugin), std::nullopt);
  folder.fileNames = FrameFileNames(folder.path + u"bench.png", numberFormat, frames);

  BenchReport report;
  report.identity = QuerySummaryIdentity(plugin, arguments.pluginPath);
  report.processor = ProcessorName();
  report.width = arguments.width;
  report.height = arguments.height;
  report.frames = arguments.frameCount;
  BenchPhaseSteps phases{FindBenchPhase(arguments.abortAfterName), report};
  // Everything from the start up to the first run is the preload's.
  phases.Begin(BenchPhase::preload);
  PrintOut(u"Benchmark of " + report.identity.pluginInformation + u": " +
           CountText(report.frames, u"frame") + u" of " + DecimalText(report.width) + u" x " +
           DecimalText(report.height) + u" into " + folder.path + u"\n");

  PreloadedFrames preloaded;
  const auto preloadBegin = std::chrono::steady_clock::now();
  const int preloadStatus = FillPreloadedFrames(arguments, nullptr, arguments.frameCount, preloaded,
                                                u"bench fewer frames (--frames N)");
  if (phases.Interrupted(BenchPhase::preload)) return EndInterrupted(report, summaryFile);
  if (preloadStatus != kExitSuccess) return preloadStatus;
  report.preload = PreloadFigures{
      preloaded.FrameCount(), preloaded.Bytes(),
      std::chrono::duration<double>(std::chrono::steady_clock::now() - preloadBegin).count()};
  FrameSupply supply;
  supply.width = arguments.width;
  supply.height = arguments.height;
  supply.frameCount = arguments.frameCount;
  supply.preloaded = &preloaded;

  // The plug-in reads the process's affinity when its export begins: held to
  // its lowest core, it writes one frame after another.
  phases.Begin(BenchPhase::oneCore);
  const HANDLE process = GetCurrentProcess();
  if (!SetProcessAffinityMask(process, processMask & (~processMask + 1))) {
    PrintError(u"pevrosa-host: cannot hold the process to one core: " +
               SystemErrorText(GetLastError()) + u"\n");
    return kExitOtherFailure;
  }
  BenchRun oneCore;
  const bool oneCoreDone = RunOnce(plugin, supply, folder, numberFormat, 1, oneCore);
  SetProcessAffinityMask(process, processMask);
  if (phases.Interrupted(BenchPhase::oneCore)) return EndInterrupted(report, summaryFile);
  if (!oneCoreDone) return kExitPluginFailed;
  report.oneCore = oneCore;
  const std::vector<std::optional<std::uint64_t>> oneCoreFiles = FileHashes(folder);

  phases.Begin(BenchPhase::allCores);
  BenchRun allCores;
  // The workers the plug-in starts: one for each processor it may use.
  const int allCoreCount = PlaceWorkers(ReadProcessorTopology()).workerCount;
  const bool allCoresDone = RunOnce(plugin, supply, folder, numberFormat, allCoreCount, allCores);
  if (phases.Interrupted(BenchPhase::allCores)) return EndInterrupted(report, summaryFile);
  if (!allCoresDone) return kExitPluginFailed;
  report.allCores = allCores;
  const std::vector<std::optional<std::uint64_t>> allCoresFiles = FileHashes(folder);
  bool sameFiles = !folder.fileNames.empty() && oneCoreFiles == allCoresFiles;
  for (const std::optional<std::uint64_t>& hash : oneCoreFiles)
    if (!hash) sameFiles = false;
  report.sameFiles = sameFiles;

  // The frame in the middle of the clip, as the plug-in was handed it; the
  // other frames go, so that GDI+'s savers and the copies of the host have
  // their memory.
  phases.Begin(BenchPhase::gdiplus);
  const int gdiplusFrame = arguments.frameCount / 2;
  const std::uint16_t* const middle = preloaded.Frame(gdiplusFrame);
  const std::vector<std::uint16_t> gdiplusPixels(
      middle, middle + static_cast<std::size_t>(arguments.width) * arguments.height * 4);
  preloaded = PreloadedFrames();
  GdiplusProbe gdiplus;
  const bool gdiplusMeasured =
      MeasureGdiplus(gdiplusPixels.data(), arguments.width, arguments.height, gdiplusFrame,
                     arguments.frameCount, gdiplus);
  if (phases.Interrupted(BenchPhase::gdiplus)) return EndInterrupted(report, summaryFile);
  if (!gdiplusMeasured) return kExitOtherFailure;
  report.gdiplus = gdiplus;

  PrintOut(FormatBenchProse(report));
  int status = sameFiles ? kExitSuccess : kExitOtherFailure;
  report.exitStatus = status;
  if (summaryFile.file && !WriteSummaryFile(summaryFile, FormatBenchJson(report)))
    status = ExitStatusAfterFiles(status, false);
  return status;
}
