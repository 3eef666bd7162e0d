#include "host/core/CheckCases.h"

#include <gtest/gtest.h>

#include <set>
#include <string>
#include <vector>

#include "host/core/MessageText.h"

namespace {

using State = FrameFileState;
constexpr State kNew = State::thisExport;
constexpr State kEarlier = State::earlierFile;

FolderOutcome Folder(bool succeeded, std::vector<State> frames,
                     std::vector<std::u16string> otherFiles = {}) {
  return {succeeded, 0.5, std::move(frames), std::move(otherFiles)};
}

CheckPlatform WindowsOn(std::u16string fileSystem, std::uint32_t build = 19045) {
  CheckPlatform platform;
  platform.windowsMajor = 10;
  platform.windowsBuild = build;
  platform.fileSystem = std::move(fileSystem);
  return platform;
}

TEST(CheckCases, EveryCaseIsFoundByItsName) {
  for (int i = 0; i < kCheckCaseCount; ++i) {
    const auto id = static_cast<CheckCaseId>(i);
    EXPECT_EQ(FindCheckCase(CheckCaseName(id)), id) << Utf8(CheckCaseName(id));
    EXPECT_FALSE(CheckCaseBehaviour(id).empty());
    EXPECT_EQ(CheckCaseBehaviour(id).find(u'{'), std::u16string::npos) << Utf8(CheckCaseName(id));
  }
  EXPECT_EQ(FindCheckCase(u"held"), std::nullopt);
  EXPECT_EQ(FindCheckCase(u""), std::nullopt);
  EXPECT_EQ(Utf8(CheckCaseNames()),
            "held-sharing-delete, held-for-a-moment, held-for-long, read-only, killed-export, "
            "load-cycles, long-path");
}

TEST(CheckCases, FolderIsAsPromisedOnlyWhenEveryFrameIsWhereItShouldBe) {
  struct Case {
    const char* name;
    FolderOutcome outcome;
    std::optional<int> failingFrame;
    bool promised;
  };
  const Case cases[] = {
      {"every frame new", Folder(true, {kNew, kNew, kNew}), std::nullopt, true},
      {"a temporary file left", Folder(true, {kNew, kNew, kNew}, {u"~Pevrosa-1.tmp"}), std::nullopt,
       false},
      {"a file of any other name left", Folder(true, {kNew, kNew, kNew}, {u"shot.png.part"}),
       std::nullopt, false},
      {"succeeded, one earlier file left", Folder(true, {kNew, kEarlier, kNew}), std::nullopt,
       false},
      {"failed where it should succeed", Folder(false, {kNew, kNew, kNew}), std::nullopt, false},
      {"failed at 1, the rest earlier", Folder(false, {kNew, kEarlier, kEarlier}), 1, true},
      {"failed at 0", Folder(false, {kEarlier, kEarlier}), 0, true},
      {"succeeded where it should fail", Folder(true, {kNew, kEarlier, kEarlier}), 1, false},
      {"a frame after the failure replaced", Folder(false, {kNew, kEarlier, kNew}), 1, false},
      {"the failing frame missing", Folder(false, {kNew, State::missing, kEarlier}), 1, false},
      {"a damaged frame", Folder(false, {State::other, kEarlier}), 1, false},
      {"a temporary file after a failure", Folder(false, {kNew, kEarlier}, {u"~Pevrosa-2.tmp"}), 1,
       false},
      {"no frames at all", Folder(true, {}), std::nullopt, false},
  };
  for (const Case& c : cases)
    EXPECT_EQ(FolderIsAsPromised(c.outcome, c.failingFrame), c.promised) << c.name;
}

TEST(CheckCases, FolderOutcomeTellsEachRunOfFrames) {
  EXPECT_EQ(Utf8(DescribeFolderOutcome({false, 1.5234, {kNew, kNew, kEarlier, kEarlier}, {}})),
            "the export failed in 1.523 s; frames 0-1 this export's, 2-3 the earlier files; no "
            "other file left");
  EXPECT_EQ(Utf8(DescribeFolderOutcome(
                {true, 0.25, {kNew, State::missing, State::other}, {u"~Pevrosa-7.tmp", u"x"}})),
            "the export succeeded in 0.250 s; frames 0 this export's, 1 missing, 2 neither this "
            "export's nor the earlier files; 2 other files left: ~Pevrosa-7.tmp, x");
  EXPECT_EQ(Utf8(DescribeFolderOutcome({true, 0, {kNew}, {u"a.tmp"}})),
            "the export succeeded in 0.000 s; frame 0 this export's; 1 other file left: a.tmp");
}

TEST(CheckCases, PosixRenameOnlyOnNtfsOfWindows10From1607OnADriveOfItsOwn) {
  EXPECT_EQ(WhyNoPosixRename(WindowsOn(u"NTFS")), std::nullopt);
  EXPECT_EQ(WhyNoPosixRename(WindowsOn(u"NTFS", 14393)), std::nullopt);
  const std::pair<CheckPlatform, const char*> refused[] = {
      {WindowsOn(u"NTFS", 10586), "Windows before 10 version 1607"},
      {WindowsOn(u"FAT32"), "FAT32, knows no rename"},
      {WindowsOn(u"exFAT"), "exFAT, knows no rename"},
      {WindowsOn(u""), "unnamed"},
      {[] {
         CheckPlatform share = WindowsOn(u"NTFS");
         share.networkDrive = true;
         return share;
       }(),
       "network share"},
      {[] {
         CheckPlatform wine = WindowsOn(u"NTFS");
         wine.underWine = true;
         return wine;
       }(),
       "Wine 8"},
  };
  for (const auto& [platform, reason] : refused) {
    const std::optional<std::u16string> why = WhyNoPosixRename(platform);
    ASSERT_TRUE(why.has_value()) << reason;
    EXPECT_NE(Utf8(*why).find(reason), std::string::npos) << Utf8(*why);
  }
  CheckPlatform windows8 = WindowsOn(u"NTFS", 9600);
  windows8.windowsMajor = 6;
  EXPECT_TRUE(WhyNoPosixRename(windows8).has_value());
}

TEST(CheckCases, HeldSharingDeleteNeverHoldsUnderWine) {
  const FolderOutcome replaced = Folder(true, {kNew, kNew, kNew});
  const FolderOutcome failed = Folder(false, {kNew, kEarlier, kEarlier});
  CheckPlatform wine = WindowsOn(u"NTFS");
  wine.underWine = true;
  for (const FolderOutcome& outcome : {replaced, failed})
    EXPECT_EQ(JudgeHeldSharingDelete(wine, outcome, u"Invalid parameter. (error 87)").verdict,
              CheckVerdict::notApplicableUnderWine);
  const CheckCaseResult fat = JudgeHeldSharingDelete(WindowsOn(u"FAT32"), failed, u"x");
  EXPECT_EQ(fat.verdict, CheckVerdict::notApplicableHere);
  EXPECT_NE(Utf8(fat.answer).find("; FileRenameInfoEx here: x; the folder's file system, FAT32,"),
            std::string::npos)
      << Utf8(fat.answer);
  EXPECT_EQ(JudgeHeldSharingDelete(WindowsOn(u"NTFS"), replaced, u"done").verdict,
            CheckVerdict::holds);
  const CheckCaseResult refused = JudgeHeldSharingDelete(WindowsOn(u"NTFS"), failed, u"done");
  EXPECT_EQ(refused.verdict, CheckVerdict::doesNotHold);
  EXPECT_EQ(Utf8(refused.answer),
            "the export failed in 0.500 s; frames 0 this export's, 1-2 the earlier files; no "
            "other file left; FileRenameInfoEx here: done");
}

TEST(CheckCases, HeldForAMomentMustBeWaitedOutNotRunPast) {
  FolderOutcome outcome = Folder(true, {kNew, kNew, kNew});
  outcome.seconds = 0.62;
  EXPECT_EQ(JudgeHeldForAMoment(outcome, 0.5).verdict, CheckVerdict::holds);
  // Ended before the holder let go: the hold held nothing up.
  outcome.seconds = 0.45;
  const CheckCaseResult early = JudgeHeldForAMoment(outcome, 0.5);
  EXPECT_EQ(early.verdict, CheckVerdict::doesNotHold);
  EXPECT_NE(Utf8(early.answer).find("the hold held nothing up"), std::string::npos);
  outcome.seconds = 1.6;
  outcome.exportSucceeded = false;
  EXPECT_EQ(JudgeHeldForAMoment(outcome, 0.5).verdict, CheckVerdict::doesNotHold);
}

// The held cases test the writer's waiting only while one holder lets go
// with at least half of the pauses still to come and the other holds on
// for at least twice as long as all of them, whatever the pauses are.
TEST(CheckCases, HoldTimesFallInsideAndWellPastTheWritersPauses) {
  EXPECT_GT(kHeldForAMomentMilliseconds, 0);
  EXPECT_LE(kHeldForAMomentMilliseconds * 2, kRenamePausesTotalMilliseconds);
  EXPECT_GE(kHeldForLongMilliseconds, kRenamePausesTotalMilliseconds * 2);
}

TEST(CheckCases, RefusedFrameAndLongPath) {
  const FolderOutcome failedAt2 = Folder(false, {kNew, kNew, kEarlier, kEarlier});
  for (const CheckCaseId id : {CheckCaseId::heldForLong, CheckCaseId::readOnly}) {
    EXPECT_EQ(JudgeRefusedFrame(id, failedAt2, 2).verdict, CheckVerdict::holds);
    EXPECT_EQ(JudgeRefusedFrame(id, failedAt2, 1).verdict, CheckVerdict::doesNotHold);
    EXPECT_EQ(JudgeRefusedFrame(id, Folder(true, {kNew, kNew, kNew, kNew}), 2).verdict,
              CheckVerdict::doesNotHold);
  }
  const FolderOutcome written = Folder(true, {kNew, kNew});
  EXPECT_EQ(JudgeLongPath(written, 261).verdict, CheckVerdict::holds);
  EXPECT_EQ(JudgeLongPath(written, 260).verdict, CheckVerdict::doesNotHold);
  EXPECT_EQ(JudgeLongPath(Folder(true, {kNew, State::missing}), 300).verdict,
            CheckVerdict::doesNotHold);
  EXPECT_EQ(Utf8(JudgeLongPath(written, 293).answer).substr(0, 36),
            "a save path of 293 characters: the e");
}

TEST(CheckCases, KilledExportLeavesExactlyWhatTheReadmeAllows) {
  struct Case {
    const char* name;
    KilledExportOutcome outcome;
    bool holds;
  };
  const Case cases[] = {
      {"frames only", {true, {0, 1, 2, 3}, 4, 0, 0, 0}, true},
      {"the frame caught in its rename", {true, {0, 1, 2}, 3, 1, 0, 0}, true},
      {"a file just made", {true, {0, 1, 2}, 3, 0, 1, 0}, true},
      {"both", {true, {0, 1}, 2, 1, 1, 0}, true},
      {"two whole ones", {true, {0, 1}, 2, 2, 0, 0}, false},
      {"two empty ones", {true, {0, 1}, 2, 0, 2, 0}, false},
      {"a part-written one", {true, {0, 1}, 2, 0, 0, 1}, false},
      {"a gap", {true, {0, 1, 3}, 3, 0, 0, 0}, false},
      {"not from frame 0", {true, {1, 2}, 2, 0, 0, 0}, false},
      {"an incomplete frame", {true, {0, 1, 2}, 2, 0, 0, 0}, false},
      {"no frame in place", {true, {}, 0, 0, 0, 0}, false},
      {"ended before the kill", {false, {0, 1, 2}, 3, 0, 0, 0}, false},
      {"a file of any other name", {true, {0, 1}, 2, 0, 0, 0, {u"shot_00002.png.bak"}}, false},
  };
  for (const Case& c : cases)
    EXPECT_EQ(JudgeKilledExport(c.outcome).verdict == CheckVerdict::holds, c.holds) << c.name;
  EXPECT_EQ(Utf8(JudgeKilledExport({true, {0, 1, 2}, 3, 1, 1, 0}).answer),
            "3 frames in place (0-2), all complete; 2 temporary files left (1 the next frame, "
            "whole, 1 empty)");
  EXPECT_EQ(Utf8(JudgeKilledExport({true, {0, 2}, 1, 0, 0, 1}).answer),
            "2 frames in place, not a run from 0, 1 not complete; 1 temporary file left (1 "
            "neither empty nor a frame)");
  EXPECT_EQ(Utf8(JudgeKilledExport({true, {0}, 1, 0, 0, 0, {u"a", u"b"}}).answer),
            "1 frame in place (0-0), all complete; no temporary file left; 2 other files left: a, "
            "b");
}

TEST(CheckCases, EveryVerdictHasItsOwnTokenAndText) {
  const CheckVerdict verdicts[] = {CheckVerdict::holds, CheckVerdict::doesNotHold,
                                   CheckVerdict::notApplicableHere,
                                   CheckVerdict::notApplicableUnderWine, CheckVerdict::couldNotTry};
  std::set<std::u16string_view> tokens, texts;
  for (const CheckVerdict verdict : verdicts) {
    tokens.insert(CheckVerdictToken(verdict));
    texts.insert(CheckVerdictText(verdict));
    // A token is what a script matches: lower case, digits and underscores.
    for (const char16_t c : CheckVerdictToken(verdict))
      EXPECT_TRUE((c >= u'a' && c <= u'z') || c == u'_') << Utf8(CheckVerdictToken(verdict));
  }
  EXPECT_EQ(tokens.size(), std::size(verdicts));
  EXPECT_EQ(texts.size(), std::size(verdicts));
  const CheckCaseResult full = CouldNotTry(CheckCaseId::killedExport, u"making room for its frames",
                                           u"There is not enough space on the disk. (error 112)");
  EXPECT_EQ(full.verdict, CheckVerdict::couldNotTry);
  EXPECT_EQ(Utf8(full.answer),
            "There is not enough space on the disk. (error 112), making room for its frames");
}

TEST(CheckCases, LoadCyclesLeaveSlotsHandlesAndMemoryWhereTheyBegan) {
  constexpr std::uint64_t kMiB = 1024 * 1024;
  const ProcessResourceFigures before{4, 35, 12 * kMiB};
  const auto verdict = [&](ProcessResourceFigures after, int failed = 0) {
    return JudgeLoadCycles({200, failed, before, after}).verdict;
  };
  EXPECT_EQ(verdict({4, 35, 12 * kMiB}), CheckVerdict::holds);
  EXPECT_EQ(verdict({4, 30, 11 * kMiB}), CheckVerdict::holds);
  EXPECT_EQ(verdict({4, 35 + kLoadCyclesHandleMargin, 13 * kMiB}), CheckVerdict::holds);
  EXPECT_EQ(verdict({5, 35, 12 * kMiB}), CheckVerdict::doesNotHold);
  EXPECT_EQ(verdict({4, 36 + kLoadCyclesHandleMargin, 12 * kMiB}), CheckVerdict::doesNotHold);
  EXPECT_EQ(verdict({4, 35, 13 * kMiB + 1}), CheckVerdict::doesNotHold);
  EXPECT_EQ(verdict({4, 35, 12 * kMiB}, 1), CheckVerdict::doesNotHold);
  EXPECT_EQ(JudgeLoadCycles({0, 0, before, before}).verdict, CheckVerdict::doesNotHold);
  EXPECT_EQ(Utf8(JudgeLoadCycles({200, 0, before, {4, 36, 26 * kMiB}}).answer),
            "200 cycles; lowest free TLS slot 4 then 4; handles 35 then 36; committed private "
            "memory 12.0 MiB then 26.0 MiB (+14.0 MiB)");
}

TEST(CheckCases, RenameTakenFromWhatTheSystemAnswered) {
  const CheckCaseResult replaced{CheckCaseId::heldSharingDelete, CheckVerdict::holds, u""};
  const CheckCaseResult refused{CheckCaseId::heldSharingDelete, CheckVerdict::doesNotHold, u""};
  const RenameProbe done{true, 0, u"", u""};
  EXPECT_EQ(InferRenameTaken(done, &replaced).taken, u"posix");
  EXPECT_EQ(InferRenameTaken(done, nullptr).taken, u"posix");
  EXPECT_NE(Utf8(InferRenameTaken(done, &refused).evidence).find("yet a frame"), std::string::npos);
  // The writer falls back on exactly these three.
  for (const std::uint32_t error : {1u, 50u, 87u})
    EXPECT_EQ(InferRenameTaken({false, error, u"e", u""}, &refused).taken, u"plain") << error;
  EXPECT_EQ(Utf8(InferRenameTaken({false, 87, u"Invalid parameter. (error 87)", u"done"}, nullptr)
                     .evidence),
            "FileRenameInfoEx on a scratch file here: Invalid parameter. (error 87), so the writer "
            "takes the plain rename, which answered here: done");
  // Access denied to the new rename: the plain one kept where it works,
  // and no rename at all where it is refused too, as a lock refuses both.
  const RenameTaken deniedButPlainWorks =
      InferRenameTaken({false, 5, u"Access denied. (error 5)", u"done", true}, nullptr);
  EXPECT_EQ(deniedButPlainWorks.taken, u"plain");
  EXPECT_NE(Utf8(deniedButPlainWorks.evidence).find("keeps the plain rename"), std::string::npos);
  const RenameTaken denied = InferRenameTaken(
      {false, 5, u"Access denied. (error 5)", u"Access denied. (error 5)", false}, nullptr);
  EXPECT_EQ(denied.taken, u"none");
  EXPECT_NE(Utf8(denied.evidence).find("Access denied. (error 5), which fails every frame"),
            std::string::npos);
  EXPECT_TRUE(Utf8(denied.evidence)
                  .ends_with("; the plain rename of the same file: Access denied. (error 5)"))
      << Utf8(denied.evidence);
}

}  // namespace
