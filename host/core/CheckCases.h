// check's behaviours, the ones that only Windows can answer, and their
// verdicts: told what a case's folder, process or probe showed, each judge
// says whether the behaviour holds, with the system's answer in words. The
// Windows side only carries the cases out.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "encode/RenamePauses.h"

// What check says of a case. A case that could not be tried (its own
// setup failed with a reason the system named: no room, no rights) says
// nothing of the plug-in, and is no failure of it.
enum class CheckVerdict {
  holds,
  doesNotHold,
  notApplicableHere,
  notApplicableUnderWine,
  couldNotTry
};

// The behaviours, in the order check runs them.
enum class CheckCaseId {
  heldSharingDelete,  // an earlier frame held open sharing read and delete
  heldForAMoment,     // held sharing read only for less than the writer waits
  heldForLong,        // held for longer than the writer waits
  readOnly,           // a read-only earlier frame
  killedExport,       // the exporting process killed part way
  loadCycles,         // the plug-in loaded, used and unloaded again and again
  longPath,           // a save path longer than MAX_PATH
};
inline constexpr int kCheckCaseCount = 7;

// How long the held cases hold an earlier frame open, from how long the
// writer waits for a refused rename in all: for a moment, a third of it,
// which the writer waits out with room to spare, and for long, three times
// it, which it must not wait out however long the export takes to reach
// that frame. A change of the pauses moves both with it.
inline constexpr int kHeldForAMomentMilliseconds = kRenamePausesTotalMilliseconds / 3;
inline constexpr int kHeldForLongMilliseconds = kRenamePausesTotalMilliseconds * 3;

// The name that --only and the JSON know a case by ("held-sharing-delete").
std::u16string_view CheckCaseName(CheckCaseId id);
// The behaviour as a sentence without its full stop.
std::u16string CheckCaseBehaviour(CheckCaseId id);
// The case of that name; nothing when there is none.
std::optional<CheckCaseId> FindCheckCase(std::u16string_view name);
// Every name, comma-separated, for the message that refuses an unknown one.
std::u16string CheckCaseNames();

// The verdict's fixed token, for scripts ("could_not_try"), and its words
// ("could not try"), for the prose and beside the token in the JSON.
std::u16string_view CheckVerdictToken(CheckVerdict verdict);
std::u16string_view CheckVerdictText(CheckVerdict verdict);

struct CheckCaseResult {
  CheckCaseId id = CheckCaseId::heldSharingDelete;
  CheckVerdict verdict = CheckVerdict::doesNotHold;
  std::u16string answer;  // what the system answered, in words
};

// A case whose own setup failed: the system's text for why, and what it
// was doing ("making its folder").
CheckCaseResult CouldNotTry(CheckCaseId id, std::u16string_view what, std::u16string_view why);

// What one frame's name held once an export into the check's folder ended.
enum class FrameFileState {
  thisExport,   // byte for byte the frame of an export that nothing stood in the way of
  earlierFile,  // byte for byte the file that had the name before
  missing,
  other,  // anything else: a damaged or foreign file
};

struct FolderOutcome {
  bool exportSucceeded = false;  // the output entry point's answer
  double seconds = 0;            // wall clock in it
  std::vector<FrameFileState> frames;
  // Every file in the folder but those at the frames' names, whatever its
  // name: the writer's temporary files and anything else.
  std::vector<std::u16string> otherFiles = {};
};

// The outcome in words: "succeeded in 0.531 s; frames 0-1 this export's,
// 2-5 the earlier files; no other file left".
std::u16string DescribeFolderOutcome(const FolderOutcome& outcome);

// Whether the folder is what the README promises: with nothing in the way
// (failingFrame empty) every frame this export's; else the export failed
// at failingFrame, the frames before it are this export's and it and those
// after it are the earlier files. Never another file.
bool FolderIsAsPromised(const FolderOutcome& outcome, std::optional<int> failingFrame);

// Where the folder is. The rename with POSIX semantics is to be had on
// Windows 10 version 1607 (build 14393) on, on NTFS, on a drive of the
// machine's own; Wine 8 answers it "not supported" everywhere.
struct CheckPlatform {
  bool underWine = false;
  std::uint32_t windowsMajor = 0;
  std::uint32_t windowsBuild = 0;
  std::u16string fileSystem;  // as the volume names it: "NTFS", "FAT32", "exFAT"
  bool networkDrive = false;
};
// Empty when the rename with POSIX semantics is to be had; else why not.
std::optional<std::u16string> WhyNoPosixRename(const CheckPlatform& platform);

// The first four behaviours and the long save path, from their folders.
// Held sharing deletion, the frame is held through the whole export, longer
// than the writer waits: only a rename that may replace it while it is open
// lets the export succeed. Held for a moment, the export must also last until
// the holder let go (letGoAfterSeconds after it began), or the hold held
// nothing up.
CheckCaseResult JudgeHeldSharingDelete(const CheckPlatform& platform, const FolderOutcome& outcome,
                                       std::u16string_view renameAnswer);
CheckCaseResult JudgeHeldForAMoment(const FolderOutcome& outcome, double letGoAfterSeconds);
CheckCaseResult JudgeRefusedFrame(CheckCaseId id, const FolderOutcome& outcome, int heldFrame);
CheckCaseResult JudgeLongPath(const FolderOutcome& outcome, std::size_t savePathLength);

// The exporting process killed part way: which frame names were there,
// how many of them were byte for byte those of an export that ran to the
// end, and the temporary files left, sorted by what they held.
struct KilledExportOutcome {
  bool killedWhileExporting = false;  // it had not ended by itself
  std::vector<int> framesInPlace;     // frame numbers, ascending
  int completeFrames = 0;             // of those, the ones equal to the whole export's
  int wholeTemporaryFiles = 0;        // equal to the next frame's file
  int emptyTemporaryFiles = 0;
  int otherTemporaryFiles = 0;
  // Files that are neither at a frame's name nor the writer's temporary files.
  std::vector<std::u16string> otherFiles = {};
};
// Exactly what the README allows, no more and no less: complete frames in
// a run from frame 0, the one frame caught in its rename, whole, under its
// temporary name, and a temporary file just made and not yet marked;
// nothing else.
CheckCaseResult JudgeKilledExport(const KilledExportOutcome& outcome);

// What a process holds, measured before and after the load cycles.
struct ProcessResourceFigures {
  std::uint32_t lowestFreeTlsSlot = 0;
  std::uint64_t handles = 0;
  std::uint64_t committedPrivateBytes = 0;
};
struct LoadCyclesOutcome {
  int cycles = 0;
  int cyclesFailed = 0;  // a load or an export that failed
  ProcessResourceFigures before;
  ProcessResourceFigures after;
};
// A leak of a slot, a handle or a kilobyte a cycle shows over the cycles:
// the slot must be the same, the handles and the memory within a margin
// that the system's own caches stay inside.
inline constexpr std::uint64_t kLoadCyclesHandleMargin = 8;
inline constexpr std::uint64_t kLoadCyclesMemoryMarginBytes = 1024 * 1024;
CheckCaseResult JudgeLoadCycles(const LoadCyclesOutcome& outcome);

// FileRenameInfoEx tried on a scratch file in the folder: done, or the
// system's error.
struct RenameProbe {
  bool done = false;
  std::uint32_t error = 0;
  std::u16string errorText;  // the system's text for it
  // When it failed: the plain replacing rename of the same file tried next,
  // done or the system's text, so that a share refusing only the new rename
  // shows as such.
  std::u16string plainRenameAnswer;
  bool plainRenameDone = false;
};

// Which rename the writer takes in the folder, from what the probe answered
// (it falls back to the plain rename exactly on "invalid parameter",
// "invalid function" and "not supported") and, when the case ran, from
// whether a frame held sharing deletion was replaced while held.
struct RenameTaken {
  std::u16string taken;  // "posix", "plain" or "none"
  std::u16string evidence;
};
RenameTaken InferRenameTaken(const RenameProbe& probe, const CheckCaseResult* heldSharingDelete);
