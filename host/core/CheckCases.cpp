#include "host/core/CheckCases.h"

#include <algorithm>
#include <array>

#include "host/core/MessageText.h"

namespace {

struct CaseText {
  CheckCaseId id;
  std::u16string_view name;
  // "{held}" in it stands for heldMilliseconds, in seconds.
  std::u16string_view behaviour;
  int heldMilliseconds = 0;
};

constexpr std::array<CaseText, kCheckCaseCount> kCases{{
    {CheckCaseId::heldSharingDelete, u"held-sharing-delete",
     u"An earlier frame held open by another program sharing read and delete is replaced at once"},
    {CheckCaseId::heldForAMoment, u"held-for-a-moment",
     u"An earlier frame held open sharing read only for about {held} s is waited out",
     kHeldForAMomentMilliseconds},
    {CheckCaseId::heldForLong, u"held-for-long",
     u"An earlier frame held open for {held} s fails the export there, the earlier files stay "
     u"intact and nothing is left",
     kHeldForLongMilliseconds},
    {CheckCaseId::readOnly, u"read-only",
     u"A read-only earlier frame is refused, the earlier files stay intact and nothing is left"},
    {CheckCaseId::killedExport, u"killed-export",
     u"A process killed in the middle of a parallel export leaves complete frames from frame 0 "
     u"and no temporary file beyond what the README allows"},
    {CheckCaseId::loadCycles, u"load-cycles",
     u"200 cycles of load, export and unload leave the thread-local-storage slots, the handles "
     u"and the memory where they began"},
    {CheckCaseId::longPath, u"long-path", u"A save path longer than 260 characters works"},
}};

struct VerdictText {
  CheckVerdict verdict;
  std::u16string_view token;
  std::u16string_view text;
};

constexpr std::array<VerdictText, 5> kVerdicts{{
    {CheckVerdict::holds, u"holds", u"holds"},
    {CheckVerdict::doesNotHold, u"does_not_hold", u"does not hold"},
    {CheckVerdict::notApplicableHere, u"not_applicable", u"not applicable here"},
    {CheckVerdict::notApplicableUnderWine, u"not_applicable_under_wine",
     u"not applicable under Wine"},
    {CheckVerdict::couldNotTry, u"could_not_try", u"could not try"},
}};

// VerdictOf looks a verdict up by its value.
constexpr bool InTheEnumsOrder() {
  for (std::size_t i = 0; i < kVerdicts.size(); ++i)
    if (static_cast<std::size_t>(kVerdicts[i].verdict) != i) return false;
  return true;
}
static_assert(InTheEnumsOrder());

const VerdictText& VerdictOf(CheckVerdict verdict) {
  return kVerdicts[static_cast<std::size_t>(verdict)];
}

const CaseText& TextOf(CheckCaseId id) { return kCases[static_cast<std::size_t>(id)]; }

std::u16string_view StateText(FrameFileState state) {
  switch (state) {
    case FrameFileState::thisExport: return u"this export's";
    case FrameFileState::earlierFile: return u"the earlier files";
    case FrameFileState::missing: return u"missing";
    case FrameFileState::other: return u"neither this export's nor the earlier files";
  }
  return u"";
}

// "frames 0-1 this export's, 2-5 the earlier files": each run of frames in
// one state.
std::u16string DescribeFrames(const std::vector<FrameFileState>& frames) {
  if (frames.empty()) return u"no frames";
  std::u16string text = frames.size() == 1 ? u"frame " : u"frames ";
  for (std::size_t start = 0; start < frames.size();) {
    std::size_t end = start;
    while (end + 1 < frames.size() && frames[end + 1] == frames[start]) ++end;
    if (start > 0) text += u", ";
    text += DecimalText(start);
    if (end > start) text += u"-" + DecimalText(end);
    text += u" ";
    text += StateText(frames[start]);
    start = end + 1;
  }
  return text;
}

std::u16string TemporaryFilesText(int count) {
  return count == 0 ? u"no temporary file left" : CountText(count, u"temporary file") + u" left";
}

std::u16string OtherFilesText(const std::vector<std::u16string>& names) {
  if (names.empty()) return u"no other file left";
  std::u16string text = CountText(names.size(), u"other file") + u" left:";
  for (std::size_t i = 0; i < names.size(); ++i) text += (i ? u", " : u" ") + names[i];
  return text;
}

CheckCaseResult Result(CheckCaseId id, bool holds, std::u16string answer) {
  return {id, holds ? CheckVerdict::holds : CheckVerdict::doesNotHold, std::move(answer)};
}

std::u16string MebibyteDifference(std::uint64_t before, std::uint64_t after) {
  const bool grew = after >= before;
  return (grew ? u"+" : u"-") + MebibyteText(grew ? after - before : before - after);
}

}  // namespace

std::u16string_view CheckCaseName(CheckCaseId id) { return TextOf(id).name; }

std::u16string CheckCaseBehaviour(CheckCaseId id) {
  const CaseText& text = TextOf(id);
  std::u16string behaviour(text.behaviour);
  constexpr std::u16string_view kHeld = u"{held}";
  if (const std::size_t at = behaviour.find(kHeld); at != std::u16string::npos)
    behaviour.replace(at, kHeld.size(), FixedText(text.heldMilliseconds / 1000.0, 1));
  return behaviour;
}

std::optional<CheckCaseId> FindCheckCase(std::u16string_view name) {
  for (const CaseText& text : kCases)
    if (text.name == name) return text.id;
  return std::nullopt;
}

std::u16string CheckCaseNames() {
  std::u16string names;
  for (const CaseText& text : kCases) {
    if (!names.empty()) names += u", ";
    names += text.name;
  }
  return names;
}

std::u16string_view CheckVerdictToken(CheckVerdict verdict) { return VerdictOf(verdict).token; }

std::u16string_view CheckVerdictText(CheckVerdict verdict) { return VerdictOf(verdict).text; }

CheckCaseResult CouldNotTry(CheckCaseId id, std::u16string_view what, std::u16string_view why) {
  // The reason first, which a console's line keeps when it cuts the rest.
  return {id, CheckVerdict::couldNotTry, std::u16string(why) + u", " + std::u16string(what)};
}

std::u16string DescribeFolderOutcome(const FolderOutcome& outcome) {
  return (outcome.exportSucceeded ? u"the export succeeded in " : u"the export failed in ") +
         FixedText(outcome.seconds, 3) + u" s; " + DescribeFrames(outcome.frames) + u"; " +
         OtherFilesText(outcome.otherFiles);
}

bool FolderIsAsPromised(const FolderOutcome& outcome, std::optional<int> failingFrame) {
  if (!outcome.otherFiles.empty() || outcome.exportSucceeded == failingFrame.has_value())
    return false;
  const int firstEarlier = failingFrame ? *failingFrame : static_cast<int>(outcome.frames.size());
  for (int i = 0; i < static_cast<int>(outcome.frames.size()); ++i) {
    const FrameFileState wanted =
        i < firstEarlier ? FrameFileState::thisExport : FrameFileState::earlierFile;
    if (outcome.frames[static_cast<std::size_t>(i)] != wanted) return false;
  }
  return !outcome.frames.empty();
}

std::optional<std::u16string> WhyNoPosixRename(const CheckPlatform& platform) {
  if (platform.underWine) return u"Wine 8 knows no rename with POSIX semantics";
  if (platform.windowsMajor < 10 || platform.windowsBuild < 14393)
    return u"Windows before 10 version 1607 knows no rename with POSIX semantics";
  if (platform.networkDrive) return u"the folder is on a network share";
  if (platform.fileSystem != u"NTFS")
    return u"the folder's file system, " +
           (platform.fileSystem.empty() ? std::u16string(u"unnamed") : platform.fileSystem) +
           u", knows no rename with POSIX semantics";
  return std::nullopt;
}

CheckCaseResult JudgeHeldSharingDelete(const CheckPlatform& platform, const FolderOutcome& outcome,
                                       std::u16string_view renameAnswer) {
  std::u16string answer =
      DescribeFolderOutcome(outcome) + u"; FileRenameInfoEx here: " + std::u16string(renameAnswer);
  if (const std::optional<std::u16string> why = WhyNoPosixRename(platform)) {
    return {
        CheckCaseId::heldSharingDelete,
        platform.underWine ? CheckVerdict::notApplicableUnderWine : CheckVerdict::notApplicableHere,
        answer + u"; " + *why};
  }
  return Result(CheckCaseId::heldSharingDelete, FolderIsAsPromised(outcome, std::nullopt),
                std::move(answer));
}

CheckCaseResult JudgeHeldForAMoment(const FolderOutcome& outcome, double letGoAfterSeconds) {
  const bool waited = outcome.seconds >= letGoAfterSeconds;
  std::u16string answer =
      DescribeFolderOutcome(outcome) + u"; let go after " + FixedText(letGoAfterSeconds, 3) + u" s";
  if (!waited) answer += u", after the export had ended: the hold held nothing up";
  return Result(CheckCaseId::heldForAMoment, waited && FolderIsAsPromised(outcome, std::nullopt),
                std::move(answer));
}

CheckCaseResult JudgeRefusedFrame(CheckCaseId id, const FolderOutcome& outcome, int heldFrame) {
  return Result(
      id, FolderIsAsPromised(outcome, heldFrame),
      u"frame " + DecimalText(heldFrame) + u" in the way: " + DescribeFolderOutcome(outcome));
}

CheckCaseResult JudgeLongPath(const FolderOutcome& outcome, std::size_t savePathLength) {
  return Result(CheckCaseId::longPath,
                savePathLength > 260 && FolderIsAsPromised(outcome, std::nullopt),
                u"a save path of " + CountText(savePathLength, u"character") + u": " +
                    DescribeFolderOutcome(outcome));
}

CheckCaseResult JudgeKilledExport(const KilledExportOutcome& outcome) {
  const std::vector<int>& frames = outcome.framesInPlace;
  bool runFromFirst = true;
  for (std::size_t i = 0; i < frames.size(); ++i)
    if (frames[i] != static_cast<int>(i)) runFromFirst = false;
  const int inPlace = static_cast<int>(frames.size());

  std::u16string answer;
  if (!outcome.killedWhileExporting) answer = u"the export ended before it could be killed; ";
  answer += CountText(inPlace, u"frame") + u" in place";
  if (inPlace > 0) {
    answer += runFromFirst ? u" (0-" + DecimalText(inPlace - 1) + u")" : u", not a run from 0";
    answer += inPlace == outcome.completeFrames
                  ? std::u16string(u", all complete")
                  : u", " + DecimalText(inPlace - outcome.completeFrames) + u" not complete";
  }
  const int temporary =
      outcome.wholeTemporaryFiles + outcome.emptyTemporaryFiles + outcome.otherTemporaryFiles;
  answer += u"; " + TemporaryFilesText(temporary);
  if (temporary > 0) {
    std::vector<std::u16string> kinds;
    if (outcome.wholeTemporaryFiles)
      kinds.push_back(DecimalText(outcome.wholeTemporaryFiles) + u" the next frame, whole");
    if (outcome.emptyTemporaryFiles)
      kinds.push_back(DecimalText(outcome.emptyTemporaryFiles) + u" empty");
    if (outcome.otherTemporaryFiles)
      kinds.push_back(DecimalText(outcome.otherTemporaryFiles) + u" neither empty nor a frame");
    answer += u" (";
    for (std::size_t i = 0; i < kinds.size(); ++i) answer += (i ? u", " : u"") + kinds[i];
    answer += u")";
  }
  if (!outcome.otherFiles.empty()) answer += u"; " + OtherFilesText(outcome.otherFiles);
  const bool holds = outcome.otherFiles.empty() && outcome.killedWhileExporting && inPlace > 0 &&
                     runFromFirst && outcome.completeFrames == inPlace &&
                     outcome.wholeTemporaryFiles <= 1 && outcome.emptyTemporaryFiles <= 1 &&
                     outcome.otherTemporaryFiles == 0;
  return Result(CheckCaseId::killedExport, holds, std::move(answer));
}

CheckCaseResult JudgeLoadCycles(const LoadCyclesOutcome& outcome) {
  const ProcessResourceFigures& before = outcome.before;
  const ProcessResourceFigures& after = outcome.after;
  std::u16string answer = CountText(outcome.cycles, u"cycle");
  if (outcome.cyclesFailed) answer += u", " + DecimalText(outcome.cyclesFailed) + u" failed";
  answer += u"; lowest free TLS slot " + DecimalText(before.lowestFreeTlsSlot) + u" then " +
            DecimalText(after.lowestFreeTlsSlot) + u"; handles " + DecimalText(before.handles) +
            u" then " + DecimalText(after.handles) + u"; committed private memory " +
            MebibyteText(before.committedPrivateBytes) + u" then " +
            MebibyteText(after.committedPrivateBytes) + u" (" +
            MebibyteDifference(before.committedPrivateBytes, after.committedPrivateBytes) + u")";
  const bool holds =
      outcome.cycles > 0 && outcome.cyclesFailed == 0 &&
      after.lowestFreeTlsSlot == before.lowestFreeTlsSlot &&
      after.handles <= before.handles + kLoadCyclesHandleMargin &&
      after.committedPrivateBytes <= before.committedPrivateBytes + kLoadCyclesMemoryMarginBytes;
  return Result(CheckCaseId::loadCycles, holds, std::move(answer));
}

RenameTaken InferRenameTaken(const RenameProbe& probe, const CheckCaseResult* heldSharingDelete) {
  // The errors on which the writer falls back to the plain rename.
  constexpr std::uint32_t kInvalidFunction = 1;
  constexpr std::uint32_t kNotSupported = 50;
  constexpr std::uint32_t kInvalidParameter = 87;
  const std::u16string probeText =
      probe.done ? std::u16string(u"FileRenameInfoEx on a scratch file here: done")
                 : u"FileRenameInfoEx on a scratch file here: " + probe.errorText;
  if (!probe.done) {
    const bool fallsBack = probe.error == kInvalidFunction || probe.error == kNotSupported ||
                           probe.error == kInvalidParameter;
    if (fallsBack) {
      std::u16string evidence = probeText + u", so the writer takes the plain rename";
      if (!probe.plainRenameAnswer.empty())
        evidence += u", which answered here: " + probe.plainRenameAnswer;
      return {u"plain", evidence};
    }
    // A share that refuses the new rename with access denied while the
    // plain one works: the writer keeps the plain rename from the first
    // frame on.
    constexpr std::uint32_t kAccessDenied = 5;
    if (probe.error == kAccessDenied && probe.plainRenameDone) {
      return {u"plain", probeText +
                            u", while the plain rename of the same file was done, so the "
                            u"writer keeps the plain rename for the export"};
    }
    std::u16string evidence = probeText +
                              u", which fails every frame: the writer falls back to the plain "
                              u"rename only on invalid function, not supported and invalid "
                              u"parameter, and on access denied where the plain rename works";
    if (!probe.plainRenameAnswer.empty())
      evidence += u"; the plain rename of the same file: " + probe.plainRenameAnswer;
    return {u"none", evidence};
  }
  if (!heldSharingDelete || (heldSharingDelete->verdict != CheckVerdict::holds &&
                             heldSharingDelete->verdict != CheckVerdict::doesNotHold))
    return {u"posix", probeText};
  const bool replacedWhileHeld = heldSharingDelete->verdict == CheckVerdict::holds;
  return {u"posix", probeText + (replacedWhileHeld
                                     ? u"; a frame held open sharing deletion was replaced while "
                                       u"held, as only that rename can"
                                     : u"; yet a frame held open sharing deletion was not "
                                       u"replaced while held")};
}
