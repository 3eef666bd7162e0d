// check: the behaviours that only Windows can answer, run on the user's
// machine in the user's folder, each in a folder of its own under a new
// pevrosa-check-PID folder there that goes again afterwards. Every export
// goes through the plug-in as the editor drives it; every verdict is the
// portable core's.
//
// The program holding a frame open is the check itself, from a thread of
// its own: Windows weighs a rename against every open handle of the file
// by its access and sharing, whichever process holds it, so the handle of
// another process would meet the same answer. The process killed part way
// is another: pevrosa-host itself, exporting.
#include <windows.h>

#include <algorithm>
#include <chrono>
#include <map>
#include <optional>
#include <string>
#include <vector>

#include "host/core/CheckCases.h"
#include "host/core/CheckReport.h"
#include "host/core/FrameFileNames.h"
#include "host/core/MessageText.h"
#include "host/windows/CheckFiles.h"
#include "host/windows/CheckFolderFacts.h"
#include "host/windows/Commands.h"
#include "host/windows/ConsoleInterrupt.h"
#include "host/windows/HostOutput.h"
#include "host/windows/PluginExport.h"
#include "host/windows/PluginLibrary.h"
#include "host/windows/ProcessResources.h"
#include "host/windows/Win32.h"
#include "naming/PathForm.h"

namespace {

using Clock = std::chrono::steady_clock;

// The folder cases: a few small frames, the one in the way in the middle.
constexpr int kWidth = 64;
constexpr int kHeight = 36;
constexpr int kFrames = 6;
constexpr int kHeldFrame = 2;
// The killed export: frames large enough that several are in flight when
// it is killed, and enough of them that it is still running then.
constexpr int kKilledWidth = 640;
constexpr int kKilledHeight = 360;
constexpr int kKilledFrames = 300;
constexpr int kFramesBeforeKill = 4;
// The load cycles, after a few that let Windows and GDI+ set up what they
// keep for the process.
constexpr int kWarmUpCycles = 20;
constexpr int kLoadCycles = 200;
constexpr int kCycleSide = 16;
constexpr int kCycleFrames = 4;
// The flush: files of a 1920 x 1080 frame of the demo clip.
constexpr int kFlushFiles = 24;

struct CheckRun {
  std::u16string pluginPath;  // full
  std::u16string root;        // the check's own folder, with its last backslash
  std::u16string numberFormat;
  LoadedPlugin plugin;
  std::optional<std::vector<std::vector<char>>> referenceFrames;  // of the folder cases
  // The exporting host that killed-export starts goes with check: closed
  // when check ends, however it ends, the job ends it.
  HANDLE children = nullptr;
  // The folders made for the case that runs, which go once it has its
  // verdict, so that a case never lacks room for what an earlier one left.
  std::vector<std::u16string> scratch;

  CheckRun() = default;
  CheckRun(const CheckRun&) = delete;
  CheckRun& operator=(const CheckRun&) = delete;
  ~CheckRun() {
    if (children) CloseHandle(children);
  }
};

// A job whose processes end when its last handle is closed; null when the
// system refuses one.
HANDLE JobThatEndsItsProcesses() {
  const HANDLE job = CreateJobObjectW(nullptr, nullptr);
  if (!job) return nullptr;
  JOBOBJECT_EXTENDED_LIMIT_INFORMATION limits{};
  limits.BasicLimitInformation.LimitFlags = JOB_OBJECT_LIMIT_KILL_ON_JOB_CLOSE;
  if (!SetInformationJobObject(job, JobObjectExtendedLimitInformation, &limits, sizeof limits)) {
    CloseHandle(job);
    return nullptr;
  }
  return job;
}

std::u16string SavePathIn(const std::u16string& folder) { return folder + u"shot.png"; }

std::vector<std::u16string> FrameNames(const CheckRun& run, const std::u16string& folder,
                                       int frames) {
  std::vector<int> indexes(static_cast<std::size_t>(frames));
  for (int i = 0; i < frames; ++i) indexes[static_cast<std::size_t>(i)] = i;
  return FrameFileNames(SavePathIn(folder), run.numberFormat, indexes);
}

// A folder of the case's own under the check's folder, with its last
// backslash; empty when it cannot be made.
std::u16string CaseFolder(CheckRun& run, std::u16string_view name) {
  const std::u16string folder = run.root + std::u16string(name) + u"\\";
  if (!MakeFolder(folder)) return {};
  run.scratch.push_back(folder);
  return folder;
}

void RemoveScratch(CheckRun& run) {
  for (const std::u16string& folder : run.scratch) RemoveFolderTree(folder);
  run.scratch.clear();
}

struct ExportRun {
  bool succeeded = false;
  double seconds = 0;
};

// One export of the demo clip through the plug-in, without the progress bar.
ExportRun ExportQuietly(const LoadedPlugin& plugin, const std::u16string& savePath, int width,
                        int height, int frames, int abortAfter = -1) {
  FrameSupply supply;
  supply.width = width;
  supply.height = height;
  supply.frameCount = frames;
  supply.abortAfter = abortAfter;
  supply.showProgress = false;
  ExportSummary summary;
  CallbackTally tally;
  ExportRun result;
  result.succeeded = CallOutputEntry(plugin, supply, savePath, summary, tally);
  result.seconds = summary.secondsInEntryPoint;
  return result;
}

// The folder cases' frames as an export that nothing stood in the way of
// writes them: what "this export's" frame is, byte for byte.
const std::vector<std::vector<char>>* ReferenceFrames(CheckRun& run) {
  if (run.referenceFrames) return &*run.referenceFrames;
  const std::u16string folder = CaseFolder(run, u"reference");
  if (folder.empty() ||
      !ExportQuietly(run.plugin, SavePathIn(folder), kWidth, kHeight, kFrames).succeeded)
    return nullptr;
  std::vector<std::vector<char>> frames;
  for (const std::u16string& name : FrameNames(run, folder, kFrames)) {
    std::optional<std::vector<char>> bytes = ReadFileBytes(folder + name);
    if (!bytes) return nullptr;
    frames.push_back(std::move(*bytes));
  }
  run.referenceFrames = std::move(frames);
  return &*run.referenceFrames;
}

// What an earlier export left at frame i's name, told apart from a frame.
std::vector<char> EarlierFile(int i) {
  const std::string text = "an earlier file at frame " + std::to_string(i) + "\n";
  return {text.begin(), text.end()};
}

// The names in files that are not among names.
std::vector<std::u16string> FilesOtherThan(std::vector<std::u16string> files,
                                           const std::vector<std::u16string>& names) {
  std::erase_if(files, [&](const std::u16string& file) {
    return std::find(names.begin(), names.end(), file) != names.end();
  });
  return files;
}

FolderOutcome InspectFolder(const CheckRun& run, const std::u16string& folder,
                            const std::vector<std::vector<char>>& reference, bool earlierFiles) {
  FolderOutcome outcome;
  const std::vector<std::u16string> names = FrameNames(run, folder, kFrames);
  for (std::size_t i = 0; i < names.size(); ++i) {
    const std::optional<std::vector<char>> bytes = ReadFileBytes(folder + names[i]);
    FrameFileState state = FrameFileState::other;
    if (!bytes) state = FrameFileState::missing;
    else if (*bytes == reference[i]) state = FrameFileState::thisExport;
    else if (earlierFiles && *bytes == EarlierFile(static_cast<int>(i)))
      state = FrameFileState::earlierFile;
    outcome.frames.push_back(state);
  }
  outcome.otherFiles = FilesOtherThan(FilesIn(folder), names);
  return outcome;
}

// A setup that failed without a reason from the system (an export through
// the plug-in that was to succeed) says something of the plug-in: it does
// not hold.
CheckCaseResult CouldNotRun(CheckCaseId id, std::u16string why) {
  return {id, CheckVerdict::doesNotHold, u"the case could not be set up: " + std::move(why)};
}

// The most an export of frames of width x height writes: PNG files of
// their RGBA bytes stored as they are, with each row's filter byte and the
// headers around them.
std::uint64_t RoomForFrames(int width, int height, int frames) {
  return static_cast<std::uint64_t>(frames) *
         (static_cast<std::uint64_t>(width) * height * 4 + height + 4096);
}

// Whether the case's drive has the room it writes into, asked of the
// drive itself; the case could not be tried when it has not.
std::optional<CheckCaseResult> NoRoom(CheckCaseId id, const std::u16string& folder,
                                      std::uint64_t bytes) {
  const DWORD error = TryRoom(folder, bytes);
  if (error == 0) return std::nullopt;
  return CouldNotTry(id, u"making room for " + MebibyteText(bytes) + u" of frames",
                     SystemErrorText(error));
}

enum class InTheWay { heldSharingDelete, heldForAMoment, heldForLong, readOnly };

// An export over earlier files, with frame kHeldFrame held open or
// read-only as `way` says.
CheckCaseResult RunFrameInTheWay(CheckRun& run, CheckCaseId id, InTheWay way,
                                 const CheckPlatform& platform, const RenameProbe& probe) {
  // The reference frames, the earlier files and this export's.
  if (auto none = NoRoom(id, run.root, RoomForFrames(kWidth, kHeight, 3 * kFrames))) return *none;
  const std::vector<std::vector<char>>* reference = ReferenceFrames(run);
  if (!reference) return CouldNotRun(id, u"the reference export failed");
  const std::u16string folder = CaseFolder(run, CheckCaseName(id));
  if (folder.empty()) return CouldNotTry(id, u"making its folder", SystemErrorText(GetLastError()));
  const std::vector<std::u16string> names = FrameNames(run, folder, kFrames);
  for (int i = 0; i < kFrames; ++i)
    if (!WriteNewFile(folder + names[static_cast<std::size_t>(i)], EarlierFile(i)))
      return CouldNotTry(id, u"writing the earlier files", SystemErrorText(GetLastError()));
  const std::u16string inTheWay = folder + names[kHeldFrame];

  HeldFile held;
  if (way == InTheWay::readOnly) {
    if (!SetFileAttributesW(AsWide(LongFormOf(inTheWay)), FILE_ATTRIBUTE_READONLY))
      return CouldNotTry(id, u"making a frame read-only", SystemErrorText(GetLastError()));
  } else {
    const DWORD sharing =
        way == InTheWay::heldSharingDelete ? FILE_SHARE_READ | FILE_SHARE_DELETE : FILE_SHARE_READ;
    const DWORD milliseconds =
        way == InTheWay::heldForAMoment ? static_cast<DWORD>(kHeldForAMomentMilliseconds)
        : way == InTheWay::heldForLong  ? static_cast<DWORD>(kHeldForLongMilliseconds)
                                        : INFINITE;
    if (!HoldFile(inTheWay, sharing, held) || !StartHolding(held, milliseconds))
      return CouldNotTry(id, u"holding a frame open", SystemErrorText(GetLastError()));
  }
  const Clock::time_point begin = Clock::now();
  const ExportRun exported =
      ExportQuietly(run.plugin, SavePathIn(folder), kWidth, kHeight, kFrames);
  const double untilEnd = std::chrono::duration<double>(Clock::now() - begin).count();
  // Held for long, the folder is looked at once the holder let go at its
  // time, when no retry may still be pending; the others as the export ends.
  // Interrupted, it lets go at once: check is to stop.
  const double letGoAfter =
      way == InTheWay::heldForLong ? LetGo(held, !InterruptAsked().has_value()) : 0;
  FolderOutcome outcome = InspectFolder(run, folder, *reference, true);
  outcome.exportSucceeded = exported.succeeded;
  outcome.seconds = exported.seconds;
  const double momentLetGoAfter = LetGo(held);

  switch (way) {
    case InTheWay::heldSharingDelete: {
      const std::u16string answer = probe.done ? std::u16string(u"done") : probe.errorText;
      return JudgeHeldSharingDelete(platform, outcome, answer);
    }
    case InTheWay::heldForAMoment:
      // From the moment the holder began: the export must end after it let go.
      outcome.seconds = untilEnd;
      return JudgeHeldForAMoment(outcome, momentLetGoAfter);
    case InTheWay::heldForLong: {
      CheckCaseResult result = JudgeRefusedFrame(id, outcome, kHeldFrame);
      result.answer += u"; looked at once let go, after " + FixedText(letGoAfter, 3) + u" s";
      return result;
    }
    case InTheWay::readOnly: return JudgeRefusedFrame(id, outcome, kHeldFrame);
  }
  return CouldNotRun(id, u"");
}

CheckCaseResult RunLongPath(CheckRun& run) {
  const CheckCaseId id = CheckCaseId::longPath;
  if (auto none = NoRoom(id, run.root, RoomForFrames(kWidth, kHeight, 2 * kFrames))) return *none;
  const std::vector<std::vector<char>>* reference = ReferenceFrames(run);
  if (!reference) return CouldNotRun(id, u"the reference export failed");
  std::u16string folder = CaseFolder(run, CheckCaseName(id));
  if (folder.empty()) return CouldNotTry(id, u"making its folder", SystemErrorText(GetLastError()));
  // Folders of long names until the save path passes MAX_PATH by some way.
  while (SavePathIn(folder).size() <= MAX_PATH + 20) {
    folder +=
        std::u16string(std::min<std::size_t>(120, MAX_PATH + 40 - folder.size()), u'l') + u"\\";
    if (!MakeFolder(folder))
      return CouldNotTry(id, u"making a folder past MAX_PATH", SystemErrorText(GetLastError()));
  }
  // Handed over as the editor hands it: a plain full path.
  const std::u16string savePath = SavePathIn(folder);
  const ExportRun exported = ExportQuietly(run.plugin, savePath, kWidth, kHeight, kFrames);
  FolderOutcome outcome = InspectFolder(run, folder, *reference, false);
  outcome.exportSucceeded = exported.succeeded;
  outcome.seconds = exported.seconds;
  return JudgeLongPath(outcome, savePath.size());
}

// Each frame file's name, to its frame number.
std::map<std::u16string, int> FrameOfName(const std::vector<std::u16string>& names) {
  std::map<std::u16string, int> frameOfName;
  for (int i = 0; i < static_cast<int>(names.size()); ++i)
    frameOfName[names[static_cast<std::size_t>(i)]] = i;
  return frameOfName;
}

// The frame numbers of the frame files in folder, ascending: one listing of
// the folder, so that watching it while an export runs costs little.
std::vector<int> FramesInPlace(const std::map<std::u16string, int>& frameOfName,
                               const std::u16string& folder) {
  std::vector<int> inPlace;
  WIN32_FIND_DATAW found;
  const HANDLE find = FindFirstFileW(AsWide(LongFormOf(folder + u"*")), &found);
  if (find == INVALID_HANDLE_VALUE) return inPlace;
  do {
    const auto frame = frameOfName.find(FromWide(found.cFileName));
    if (frame != frameOfName.end() && !(found.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY))
      inPlace.push_back(frame->second);
  } while (FindNextFileW(find, &found));
  FindClose(find);
  std::sort(inPlace.begin(), inPlace.end());
  return inPlace;
}

// Whether a killed process still holds the file: it shared it with nobody,
// and a file it had marked for deletion cannot be opened until it goes.
bool StillHeld(const std::u16string& path) {
  const HANDLE file = CreateFileW(AsWide(LongFormOf(path)), GENERIC_READ,
                                  FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, nullptr,
                                  OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr);
  if (file != INVALID_HANDLE_VALUE) {
    CloseHandle(file);
    return false;
  }
  const DWORD error = GetLastError();
  return error == ERROR_SHARING_VIOLATION || error == ERROR_ACCESS_DENIED;
}

std::u16string Quoted(const std::u16string& text) { return u"\"" + text + u"\""; }

// Starts a program with NUL for its standard handles, which are all it
// inherits: not this process's pipes, nor its files. It has no console, so
// Ctrl+C reaches only check, which ends it; and it runs in the job, so that a
// check that is itself ended takes it along.
bool StartWithoutOutput(std::u16string commandLine, HANDLE job, PROCESS_INFORMATION& child) {
  SECURITY_ATTRIBUTES inherited{sizeof inherited, nullptr, TRUE};
  HANDLE nul = CreateFileW(L"NUL", GENERIC_READ | GENERIC_WRITE, FILE_SHARE_READ | FILE_SHARE_WRITE,
                           &inherited, OPEN_EXISTING, 0, nullptr);
  if (nul == INVALID_HANDLE_VALUE) return false;
  SIZE_T listBytes = 0;
  InitializeProcThreadAttributeList(nullptr, 1, 0, &listBytes);
  std::vector<unsigned char> list(listBytes);
  auto* const attributes = reinterpret_cast<LPPROC_THREAD_ATTRIBUTE_LIST>(list.data());
  bool started = false;
  DWORD error = 0;
  if (InitializeProcThreadAttributeList(attributes, 1, 0, &listBytes)) {
    STARTUPINFOEXW startup{};
    startup.StartupInfo.cb = sizeof startup;
    startup.StartupInfo.dwFlags = STARTF_USESTDHANDLES;
    startup.StartupInfo.hStdInput = startup.StartupInfo.hStdOutput = startup.StartupInfo.hStdError =
        nul;
    startup.lpAttributeList = attributes;
    started =
        UpdateProcThreadAttribute(attributes, 0, PROC_THREAD_ATTRIBUTE_HANDLE_LIST, &nul,
                                  sizeof nul, nullptr, nullptr) &&
        CreateProcessW(nullptr, reinterpret_cast<wchar_t*>(commandLine.data()), nullptr, nullptr,
                       TRUE, EXTENDED_STARTUPINFO_PRESENT | DETACHED_PROCESS | CREATE_SUSPENDED,
                       nullptr, nullptr, &startup.StartupInfo, &child);
    if (!started) {
      error = GetLastError();
    } else {
      // Without the job (a system that refuses it) it is still ended by
      // check itself, only not when check is killed.
      if (job) AssignProcessToJobObject(job, child.hProcess);
      ResumeThread(child.hThread);
    }
    DeleteProcThreadAttributeList(attributes);
  } else {
    error = GetLastError();
  }
  CloseHandle(nul);
  SetLastError(error);
  return started;
}

CheckCaseResult RunKilledExport(CheckRun& run) {
  const CheckCaseId id = CheckCaseId::killedExport;
  // The frames in place when it is killed, one in flight on every core, and
  // as many again for the export to compare with.
  const int cores = static_cast<int>(GetActiveProcessorCount(ALL_PROCESSOR_GROUPS));
  if (auto none = NoRoom(id, run.root,
                         RoomForFrames(kKilledWidth, kKilledHeight,
                                       2 * (kFramesBeforeKill + 1) + std::max(cores, 1))))
    return *none;
  const std::u16string folder = CaseFolder(run, CheckCaseName(id));
  if (folder.empty()) return CouldNotTry(id, u"making its folder", SystemErrorText(GetLastError()));
  wchar_t host[32768];
  const DWORD hostLength = GetModuleFileNameW(nullptr, host, 32768);
  if (hostLength == 0 || hostLength >= 32768)
    return CouldNotTry(id, u"finding the host's own file", SystemErrorText(GetLastError()));

  const std::u16string commandLine =
      Quoted(FromWide(host)) + u" export " + Quoted(run.pluginPath) + u" " +
      Quoted(SavePathIn(folder)) + u" --width " + DecimalText(kKilledWidth) + u" --height " +
      DecimalText(kKilledHeight) + u" --frames " + DecimalText(kKilledFrames);
  PROCESS_INFORMATION child{};
  if (!StartWithoutOutput(commandLine, run.children, child))
    return CouldNotTry(id, u"starting the exporting host", SystemErrorText(GetLastError()));
  CloseHandle(child.hThread);
  const std::vector<std::u16string> names = FrameNames(run, folder, kKilledFrames);
  const std::map<std::u16string, int> frameOfName = FrameOfName(names);

  // Killed once frames are in place and others are being written.
  bool running = true;
  const Clock::time_point deadline = Clock::now() + std::chrono::seconds(120);
  // Interrupted, it is ended at once.
  while (Clock::now() < deadline && !InterruptAsked()) {
    if (WaitForSingleObject(child.hProcess, 0) == WAIT_OBJECT_0) {
      running = false;
      break;
    }
    if (FramesInPlace(frameOfName, folder).size() >= kFramesBeforeKill &&
        !TemporaryFilesIn(folder).empty())
      break;
    Sleep(5);
  }
  if (running) running = TerminateProcess(child.hProcess, 1) != FALSE;
  WaitForSingleObject(child.hProcess, 30000);
  CloseHandle(child.hProcess);

  // The system closes a killed process's files once it has ended it; a file
  // it still holds is not yet what it leaves behind.
  const Clock::time_point settled = Clock::now() + std::chrono::seconds(20);
  for (;;) {
    const std::vector<std::u16string> left = TemporaryFilesIn(folder);
    if (std::none_of(left.begin(), left.end(),
                     [&](const std::u16string& name) { return StillHeld(folder + name); }) ||
        Clock::now() > settled)
      break;
    Sleep(50);
  }

  KilledExportOutcome outcome;
  outcome.killedWhileExporting = running;
  outcome.framesInPlace = FramesInPlace(frameOfName, folder);
  const int inPlace = static_cast<int>(outcome.framesInPlace.size());
  if (InterruptAsked()) return CouldNotRun(id, u"interrupted");
  // The frames as an export that runs to the end writes them, up to the one
  // after those in place: the one that may be caught in its rename.
  const std::u16string whole = CaseFolder(run, u"killed-export-whole");
  if (whole.empty() || !ExportQuietly(run.plugin, SavePathIn(whole), kKilledWidth, kKilledHeight,
                                      kKilledFrames, inPlace + 1)
                            .succeeded)
    return CouldNotRun(id, u"the export to compare with failed");
  for (const int frame : outcome.framesInPlace) {
    const std::u16string& name = names[static_cast<std::size_t>(frame)];
    const std::optional<std::vector<char>> bytes = ReadFileBytes(folder + name);
    if (bytes && bytes == ReadFileBytes(whole + name)) ++outcome.completeFrames;
  }
  const std::optional<std::vector<char>> next =
      inPlace < kKilledFrames ? ReadFileBytes(whole + names[static_cast<std::size_t>(inPlace)])
                              : std::nullopt;
  const std::vector<std::u16string> temporary = TemporaryFilesIn(folder);
  for (const std::u16string& name : temporary) {
    const std::optional<std::vector<char>> bytes = ReadFileBytes(folder + name);
    if (bytes && bytes->empty()) ++outcome.emptyTemporaryFiles;
    else if (bytes && next && *bytes == *next) ++outcome.wholeTemporaryFiles;
    else ++outcome.otherTemporaryFiles;
  }
  outcome.otherFiles = FilesOtherThan(FilesOtherThan(FilesIn(folder), names), temporary);
  return JudgeKilledExport(outcome);
}

// The lowest free thread-local-storage slot: a slot taken and never given
// back moves it up.
DWORD LowestFreeTlsSlot() {
  const DWORD slot = TlsAlloc();
  TlsFree(slot);
  return slot;
}

ProcessResourceFigures MeasureProcessResources() {
  return {LowestFreeTlsSlot(), OpenHandleCount(), CommittedPrivateBytes()};
}

CheckCaseResult RunLoadCycles(CheckRun& run) {
  const CheckCaseId id = CheckCaseId::loadCycles;
  if (auto none = NoRoom(id, run.root, RoomForFrames(kCycleSide, kCycleSide, kCycleFrames)))
    return *none;
  const std::u16string folder = CaseFolder(run, CheckCaseName(id));
  if (folder.empty()) return CouldNotTry(id, u"making its folder", SystemErrorText(GetLastError()));
  // Each cycle must load the library afresh: the check's own load goes
  // first, and comes back afterwards.
  FreeLibrary(run.plugin.module);
  run.plugin = LoadedPlugin{};
  const auto cycle = [&] {
    const PluginLoadResult loaded = LoadPlugin(run.pluginPath);
    if (!loaded.ok || !loaded.plugin.table->outputEntry) return false;
    const bool exported =
        ExportQuietly(loaded.plugin, SavePathIn(folder), kCycleSide, kCycleSide, kCycleFrames)
            .succeeded;
    return FreeLibrary(loaded.plugin.module) && exported;
  };
  LoadCyclesOutcome outcome;
  for (int i = 0; i < kWarmUpCycles && !InterruptAsked(); ++i)
    if (!cycle()) ++outcome.cyclesFailed;
  outcome.before = MeasureProcessResources();
  for (int i = 0; i < kLoadCycles && !InterruptAsked(); ++i) {
    ++outcome.cycles;
    if (!cycle()) ++outcome.cyclesFailed;
  }
  outcome.after = MeasureProcessResources();
  const PluginLoadResult again = LoadPlugin(run.pluginPath);
  if (again.ok) run.plugin = again.plugin;
  return JudgeLoadCycles(outcome);
}

// The flush figures, or nothing and why not.
std::optional<FlushFigures> MeasureFlush(CheckRun& run, std::u16string& whyNot) {
  const std::u16string folder = CaseFolder(run, u"flush");
  DWORD error = folder.empty() ? GetLastError() : TryRoom(folder, RoomForFrames(1920, 1080, 1));
  if (error != 0) {
    whyNot = SystemErrorText(error);
    return std::nullopt;
  }
  if (!ExportQuietly(run.plugin, SavePathIn(folder), 1920, 1080, 1).succeeded) {
    whyNot = u"the export of its frame failed";
    return std::nullopt;
  }
  const std::optional<std::vector<char>> frame =
      ReadFileBytes(folder + FrameNames(run, folder, 1)[0]);
  if (frame) error = TryRoom(folder, frame->size() * kFlushFiles);
  if (!frame || error != 0) {
    whyNot = frame ? SystemErrorText(error) : u"its frame cannot be read";
    return std::nullopt;
  }
  std::optional<FlushFigures> figures = TimeFrameFlushes(folder, *frame, kFlushFiles);
  if (!figures) whyNot = SystemErrorText(GetLastError());
  return figures;
}

}  // namespace

int RunCheckCommand(const HostArguments& arguments) {
  SummaryFile summaryFile;
  if (!OpenSummaryFile(arguments.summaryJsonPath, summaryFile)) return kExitOtherFailure;
  // From here check answers Ctrl+C itself, before it makes its folder: it
  // ends the case it is in, and its exporting host with it, and clears the
  // folder.
  const CatchingInterrupts catching;
  // The parser took only a name that FindCheckCase knows.
  std::optional<CheckCaseId> only;
  if (!arguments.onlyCase.empty()) only = FindCheckCase(arguments.onlyCase);

  CheckRun run;
  run.pluginPath = FullPath(arguments.pluginPath);
  if (!LoadPluginToExportOrSay(run.pluginPath, run.plugin)) return kExitPluginUnusable;
  // A new load has the default settings: the names follow the default format.
  run.numberFormat = NumberFormatOfExport(SettingsTextOf(run.plugin), std::nullopt);

  CheckReport report;
  report.folder = FullPath(arguments.folderPath);
  if (!report.folder.ends_with(u'\\')) report.folder += u'\\';
  const DWORD attributes = GetFileAttributesW(AsWide(LongFormOf(report.folder)));
  if (attributes == INVALID_FILE_ATTRIBUTES || !(attributes & FILE_ATTRIBUTE_DIRECTORY)) {
    PrintError(u"pevrosa-host: there is no folder \"" + report.folder + u"\"\n");
    return kExitOtherFailure;
  }
  run.root = report.folder + u"pevrosa-check-" + DecimalText(GetCurrentProcessId()) + u"\\";
  if (!MakeFolder(run.root)) {
    PrintError(u"pevrosa-host: cannot make the folder \"" + run.root + u"\": " +
               SystemErrorText(GetLastError()) + u"\n");
    return kExitOtherFailure;
  }

  const WindowsVersionNumbers windows = QueryWindowsVersion();
  const FolderVolume volume = QueryFolderVolume(report.folder);
  report.identity = QuerySummaryIdentity(run.plugin, run.pluginPath);
  report.fileSystem = volume.fileSystem;
  report.volume = volume.root;
  report.driveType = volume.driveType;
  CheckPlatform platform;
  platform.underWine = report.identity.wineVersion.has_value();
  platform.windowsMajor = windows.major;
  platform.windowsBuild = windows.build;
  platform.fileSystem = volume.fileSystem;
  platform.networkDrive = volume.network;
  PrintOut(u"Checking " + report.identity.pluginInformation + u" in " + report.folder + u"\n");

  run.children = JobThatEndsItsProcesses();
  const std::optional<CheckCaseId> abortAfter = FindCheckCase(arguments.abortAfterName);

  const std::u16string probeFolder = CaseFolder(run, u"rename-probe");
  const RenameProbe probe =
      probeFolder.empty() ? RenameProbe{false, GetLastError(), u"no folder for the probe", u""}
                          : ProbePosixRename(probeFolder);
  if (!only && !InterruptAsked()) report.flush = MeasureFlush(run, report.flushNotMeasured);
  RemoveScratch(run);
  // With one case alone, that case is where an interrupt so far stops it.
  if (const std::optional<InterruptCause> cause = InterruptAsked(); cause && !only)
    report.interrupted = Interruption{u"flush", *cause};

  const auto wanted = [&](CheckCaseId id) {
    return !report.interrupted && (!only.has_value() || only == id);
  };
  // Each case's line begins as it starts, so that a console shows which one
  // is running, and ends with its verdict; an interrupted case has none.
  const auto runCase = [&](CheckCaseId id, const auto& carryOut) {
    PrintOut(u"  " + std::u16string(CheckCaseName(id)) + u": ");
    if (abortAfter == id) AskToStopAsByCtrlC();
    // A case watches for the interrupt itself, wherever it waits, and
    // ends what it started before it returns.
    CheckCaseResult result = carryOut();
    RemoveScratch(run);
    if (const std::optional<InterruptCause> cause = InterruptAsked()) {
      PrintOut(u"interrupted\n");
      report.interrupted = Interruption{std::u16string(CheckCaseName(id)), *cause};
      return;
    }
    PrintOut(std::u16string(CheckVerdictText(result.verdict)) + u"\n");
    report.cases.push_back(std::move(result));
  };
  const std::pair<CheckCaseId, InTheWay> inTheWay[] = {
      {CheckCaseId::heldSharingDelete, InTheWay::heldSharingDelete},
      {CheckCaseId::heldForAMoment, InTheWay::heldForAMoment},
      {CheckCaseId::heldForLong, InTheWay::heldForLong},
      {CheckCaseId::readOnly, InTheWay::readOnly},
  };
  for (const auto& [id, way] : inTheWay)
    if (wanted(id)) runCase(id, [&] { return RunFrameInTheWay(run, id, way, platform, probe); });
  if (wanted(CheckCaseId::killedExport))
    runCase(CheckCaseId::killedExport, [&] { return RunKilledExport(run); });
  if (wanted(CheckCaseId::loadCycles))
    runCase(CheckCaseId::loadCycles, [&] { return RunLoadCycles(run); });
  if (wanted(CheckCaseId::longPath)) {
    runCase(CheckCaseId::longPath, [&] {
      return run.plugin.table
                 ? RunLongPath(run)
                 : CouldNotRun(CheckCaseId::longPath, u"the plug-in did not load again");
    });
  }
  const CheckCaseResult* heldSharingDelete = nullptr;
  for (const CheckCaseResult& result : report.cases)
    if (result.id == CheckCaseId::heldSharingDelete) heldSharingDelete = &result;
  report.rename = InferRenameTaken(probe, heldSharingDelete);

  if (!RemoveFolderTree(run.root))
    PrintError(u"pevrosa-host: cannot remove all of the folder \"" + run.root + u"\"\n");
  PrintOut(FormatCheckProse(report));
  if (report.interrupted) {
    PrintError(InterruptedLine(u"check", report.interrupted->in == u"flush" ? u"step" : u"case",
                               *report.interrupted, u"no verdict for it or what comes after it") +
               u"\n");
    if (summaryFile.file) WriteSummaryFile(summaryFile, FormatCheckJson(report));
    return kExitInterrupted;
  }
  int status = CheckExitStatus(report);
  if (summaryFile.file && !WriteSummaryFile(summaryFile, FormatCheckJson(report)))
    status = ExitStatusAfterFiles(status, false);
  return status;
}
