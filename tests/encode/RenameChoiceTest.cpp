// Which rename an export's frames are put in place with, learnt from the
// first frame: POSIX semantics where the system has them, the plain
// replacing rename where it answers that it knows none or (a network share)
// refuses them with access denied while the plain rename works at once. An
// old file that another program holds refuses both renames, and is waited
// out on whichever branch the export is on.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "encode/FrameWriter.h"
#include "encode/RenamePauses.h"
#include "tests/support/ExportRun.h"
#include "tests/support/FakeFrameWriter.h"
#include "tests/support/PrintFrameSaveResult.h"
#include "tests/support/SavePngFrameWith.h"
#include "tests/support/TestFrames.h"

namespace {

// Writes `frames` 2 x 3 frames through one writer, stopping at the first
// failure, as the export does; returns each frame's result.
std::vector<FrameSaveOutcome> WriteFrames(int frames, RenameChoice* kept) {
  FrameWriter writer;
  OpenFrameWriter(&writer, FakeFrameWriterPlatform(), 2, 3);
  std::vector<FrameSaveOutcome> results;
  for (int i = 0; i < frames; ++i) {
    const FrameSaveOutcome result =
        WriteOneFrame(&writer, MakeTestFrame(i, 2, 3).data(), DefaultFramePath(i).c_str(), true);
    results.push_back(result);
    if (result.result != FrameSaveResult::saved) break;
  }
  *kept = KeptRename(writer);
  CloseFrameWriter(&writer);
  return results;
}

// The first `count` pauses of the writer's table.
std::vector<int> FirstPauses(std::size_t count) {
  return {kRenamePausesMilliseconds.begin(), kRenamePausesMilliseconds.begin() + count};
}

TEST(RenameChoiceTest, TheFirstFrameChoosesTheRenameForTheExport) {
  struct Case {
    const char* what;
    FakeWriterFaults faults;
    RenameChoice kept;
    std::vector<int> pauses;
    int posixRenames;
    int plainRenames;
  };
  const std::u16string first = DefaultFramePath(0);
  const std::u16string second = DefaultFramePath(1);
  const Case cases[] = {
      {"Windows 10 on NTFS", {}, RenameChoice::posix, {}, 3, 0},
      {"no POSIX semantics here", {.posixRenameUnsupported = true}, RenameChoice::plain, {}, 1, 3},
      {"a share that refuses POSIX semantics with access denied",
       {.posixRenameAccessDenied = true},
       RenameChoice::plain,
       {},
       1,
       3},
      // Each try is refused by the share and then by the lock, until the
      // lock is let go: the plain rename then works, and is kept.
      {"that share, and the first frame's old file held for a moment",
       {.renameRefusalsOnto = {{first, 2}}, .posixRenameAccessDenied = true},
       RenameChoice::plain,
       FirstPauses(2),
       3,
       5},
      // A lock refuses the plain rename too, so nothing is learnt from it.
      {"the first frame's old file held for a moment",
       {.renameRefusalsOnto = {{first, 2}}},
       RenameChoice::posix,
       FirstPauses(1),
       4,
       1},
      // Once POSIX semantics have worked, a refusal is a lock alone.
      {"a later frame's old file held for a moment",
       {.renameRefusalsOnto = {{second, 3}}},
       RenameChoice::posix,
       FirstPauses(3),
       6,
       0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    ResetFakeFrameWriter();
    fakeWriter.faults = c.faults;
    RenameChoice kept = RenameChoice::posixUntried;
    EXPECT_EQ(WriteFrames(3, &kept), std::vector<FrameSaveOutcome>(3, FrameSaveOutcome{}));
    EXPECT_EQ(kept, c.kept);
    EXPECT_EQ(fakeWriter.pauses, c.pauses);
    EXPECT_EQ(CallsStartingWith("Rename POSIX"), c.posixRenames);
    EXPECT_EQ(CallsStartingWith("Rename plain"), c.plainRenames);
    for (int i = 0; i < 3; ++i) EXPECT_EQ(fakeWriter.files.count(DefaultFramePath(i)), 1u);
    EXPECT_EQ(FakeWriterLeftovers(), "");
  }
}

// A lock that lasts longer than the pauses fails the first frame on either
// branch, with the earlier file left as it was.
TEST(RenameChoiceTest, AFirstFrameHeldForLongFailsOnEitherBranch) {
  for (const bool shareRefusesPosix : {false, true}) {
    SCOPED_TRACE(shareRefusesPosix ? "share that refuses POSIX semantics" : "NTFS");
    ResetFakeFrameWriter();
    FakeFile earlier;
    earlier.pixels = {7};
    fakeWriter.files[DefaultFramePath(0)] = earlier;
    fakeWriter.faults.renameRefusalsOnto = {{DefaultFramePath(0), 1000}};
    fakeWriter.faults.posixRenameAccessDenied = shareRefusesPosix;
    RenameChoice kept = RenameChoice::posix;
    // The last refusal's code: the plain rename's, which a held file refuses too.
    const FrameSaveOutcome held = {FrameSaveResult::renameRefused, kFakeErrorAccessDenied};
    EXPECT_EQ(WriteFrames(3, &kept), std::vector<FrameSaveOutcome>{held});
    EXPECT_EQ(kept, RenameChoice::posixUntried);
    EXPECT_EQ(fakeWriter.pauses, FirstPauses(kRenamePausesMilliseconds.size()));
    EXPECT_TRUE(fakeWriter.files == (FakeFiles{{DefaultFramePath(0), earlier}}));
    EXPECT_EQ(FakeWriterLeftovers(), "");
  }
}

}  // namespace
