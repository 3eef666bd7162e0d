// The export against the fake host and the fake frame writer. Every case
// runs on one core (one frame at a time) and on many, and must leave the
// folder and the result of the reference export, which is written the
// simple way; so must the host's calls, wherever the export learns of a
// failure on the host's thread.
#include "export/ExportFrameSequence.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <string>
#include <thread>
#include <vector>

#include "encode/FrameWriter.h"
#include "encode/RenamePauses.h"
#include "naming/BoundedText.h"
#include "settings/ExportSettings.h"
#include "tests/support/ExportRun.h"
#include "tests/support/FakeFrameWriter.h"
#include "tests/support/FakeHost.h"
#include "tests/support/PrintExportOutcome.h"

namespace {

using Calls = std::vector<std::string>;

const ExportOutcome kSucceeded = {};
const ExportOutcome kAborted = AbortedExport();

std::vector<int> CoreCounts() {
  const int machine = static_cast<int>(std::max(1u, std::thread::hardware_concurrency()));
  std::vector<int> counts = {1, 2, 8, machine};
  std::sort(counts.begin(), counts.end());
  counts.erase(std::unique(counts.begin(), counts.end()), counts.end());
  return counts;
}

Calls CallsOfFrames(int firstFrames, int frameCount) {
  Calls calls;
  for (int i = 0; i < firstFrames; ++i) {
    calls.push_back("progress(" + std::to_string(i) + ", " + std::to_string(frameCount) + ")");
    calls.push_back("isAborted()");
    calls.push_back("getFrame(" + std::to_string(i) + ", HF64)");
  }
  return calls;
}

Calls Join(Calls first, const Calls& second) {
  first.insert(first.end(), second.begin(), second.end());
  return first;
}

// The folder a scenario leaves when frames 0 to count - 1 were written,
// over what it held before.
FakeFiles FramesWritten(const ExportScenario& scenario, int count) {
  FakeFiles files = scenario.filesBefore;
  for (int i = 0; i < count; ++i) files[DefaultFramePath(i)] = ExpectedFrameFile(scenario, i);
  return files;
}

#define EXPECT_FILES(actual, expected)                                            \
  EXPECT_TRUE((actual) == (expected)) << "got:\n"                                 \
                                      << DescribeFakeFiles(actual) << "wanted:\n" \
                                      << DescribeFakeFiles(expected)

bool IsPrefixOf(const Calls& prefix, const Calls& calls) {
  return prefix.size() <= calls.size() && std::equal(prefix.begin(), prefix.end(), calls.begin());
}

// Runs `scenario` through the reference export and through the export on
// every core count, and checks that each run leaves `files` and ends as
// `outcome` (the same failed frame, reason and code), with nothing left
// over. The host's calls must be the reference's on one
// core, and with `sameCalls` on every core count; otherwise a parallel
// export may have fetched a few frames more before it learnt of the
// failure, and its calls must continue the reference's in frame order.
void ExpectOnEveryCoreCount(const ExportScenario& scenario, const ExportOutcome& outcome,
                            const FakeFiles& files, bool sameCalls = true) {
  const ExportRun reference = RunReferenceExport(scenario);
  EXPECT_EQ(reference.outcome, outcome) << "the reference export";
  EXPECT_FILES(reference.files, files);
  for (const int cores : CoreCounts()) {
    SCOPED_TRACE(testing::Message() << cores << " cores");
    const ExportRun run = RunExportOn(cores, scenario);
    EXPECT_EQ(run.outcome, outcome);
    EXPECT_FILES(run.files, files);
    EXPECT_EQ(run.leftovers, "");
    if (sameCalls || cores == 1) {
      EXPECT_EQ(run.hostCalls, reference.hostCalls);
    } else {
      EXPECT_TRUE(IsPrefixOf(reference.hostCalls, run.hostCalls));
      EXPECT_TRUE(
          IsPrefixOf(run.hostCalls, CallsOfFrames(scenario.frameCount, scenario.frameCount)));
    }
  }
}

TEST(ExportFrameSequenceTest, FullJobWritesEveryFrameWithoutAFinalProgress) {
  ExportScenario scenario;
  EXPECT_EQ(RunReferenceExport(scenario).hostCalls, CallsOfFrames(24, 24));
  ExpectOnEveryCoreCount(scenario, kSucceeded, FramesWritten(scenario, 24));
  // Both ways of the division (any nonzero setting divides), and a frame
  // tall enough to be converted in several bands of rows.
  scenario.width = 64;
  scenario.height = 100;
  for (const int divide : {0, 7}) {
    scenario.divideRgbByAlpha = divide;
    ExpectOnEveryCoreCount(scenario, kSucceeded, FramesWritten(scenario, 24));
  }
}

TEST(ExportFrameSequenceTest, AbortKeepsTheFramesFetchedAndSucceeds) {
  for (const int abortAt : {0, 1, 7}) {
    SCOPED_TRACE(testing::Message() << "abort at " << abortAt);
    ExportScenario scenario;
    scenario.frameCount = 20;
    scenario.arrange = [abortAt] { fakeHost.abortAtFrame = abortAt; };
    EXPECT_EQ(RunReferenceExport(scenario).hostCalls,
              Join(CallsOfFrames(abortAt, 20),
                   {"progress(" + std::to_string(abortAt) + ", 20)", "isAborted()"}));
    ExpectOnEveryCoreCount(scenario, kAborted, FramesWritten(scenario, abortAt));
  }
}

TEST(ExportFrameSequenceTest, FailureOnTheHostsThreadStopsAtThatFrame) {
  struct Case {
    const char* failure;
    FrameFailure why;
    std::function<void()> arrange;
  };
  const Case cases[] = {
      {"null frame", {FrameNotDelivered{}}, [] { fakeHost.nullFrames = {6}; }},
      {"number text too long",
       {FrameNameReason::numberTextTooLong},
       [] {
         fakeHost.onGetFrame = [](int frameIndex) {
           if (frameIndex == 6) {
             BoundedCopy(fakeHost.settings.numberFormat, kNumberFormatCapacity, u"%0300d");
           }
         };
       }},
      {"format made unusable",
       {FrameNameReason::refusedNumberFormat},
       [] {
         fakeHost.onGetFrame = [](int frameIndex) {
           if (frameIndex == 6)
             BoundedCopy(fakeHost.settings.numberFormat, kNumberFormatCapacity, u"%s");
         };
       }},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.failure);
    ExportScenario scenario;
    scenario.frameCount = 20;
    scenario.arrange = c.arrange;
    EXPECT_EQ(RunReferenceExport(scenario).hostCalls, CallsOfFrames(7, 20));
    ExpectOnEveryCoreCount(scenario, FailedExport(6, c.why), FramesWritten(scenario, 6));
  }
}

// A failed frame ends the export as in a one-frame-at-a-time export: frames
// before it are in place, it and every later frame are not, and the files
// that had those names before are as they were.
TEST(ExportFrameSequenceTest, FailedFrameLeavesTheEarlierFramesAndNothingAfter) {
  ExportScenario earlier;
  earlier.width = 5;
  earlier.height = 4;
  FakeFiles earlierExport;
  for (int i = 0; i < 24; ++i) {
    FakeFile file = ExpectedFrameFile(earlier, 100 + i);
    earlierExport[DefaultFramePath(i)] = file;
  }
  FakeFile folder;
  folder.isFolder = true;
  FakeFile readOnly = earlierExport[DefaultFramePath(9)];
  readOnly.readOnly = true;

  struct Case {
    const char* failure;
    int failedFrame;
    FrameFailure why;  // the writer's result, with the code Windows gave or the writer's own
    std::function<void(FakeFiles&)> putInTheWay;
    std::function<void()> arrange;
  };
  const Case cases[] = {
      {"save fails",
       9,
       {FrameSaveResult::saveFailed, kFakeErrorIoDevice},
       nullptr,
       [] { fakeWriter.faults.saveFailsForFrames = {9}; }},
      {"save writes part of the file, then fails",
       9,
       {FrameSaveResult::saveFailed, kFakeErrorDiskFull},
       nullptr,
       [] { fakeWriter.faults.savePartlyThenFailsForFrames = {9}; }},
      {"a folder in the way",
       9,
       {FrameSaveResult::obstacleAtName, kErrorDirectoryNotSupported},
       [&](FakeFiles& files) { files[DefaultFramePath(9)] = folder; },
       nullptr},
      {"a read-only file in the way",
       9,
       {FrameSaveResult::obstacleAtName, kErrorFileReadOnly},
       [&](FakeFiles& files) { files[DefaultFramePath(9)] = readOnly; },
       nullptr},
      {"the rename fails",
       9,
       {FrameSaveResult::renameRefused, kFakeErrorPathNotFound},
       nullptr,
       [] { fakeWriter.faults.renameFailsOnto = {DefaultFramePath(9)}; }},
      {"no temporary file can be made",
       0,
       {FrameSaveResult::temporaryFileNotCreated, kFakeErrorPathNotFound},
       nullptr,
       [] { fakeWriter.faults.createNewFileFails = true; }},
  };
  for (const bool overAnEarlierExport : {false, true}) {
    for (const Case& c : cases) {
      SCOPED_TRACE(testing::Message()
                   << c.failure << (overAnEarlierExport ? ", over an earlier export" : ""));
      ExportScenario scenario;
      scenario.frameCount = 24;
      if (overAnEarlierExport) scenario.filesBefore = earlierExport;
      if (c.putInTheWay) c.putInTheWay(scenario.filesBefore);
      scenario.arrange = [&c] {
        if (c.arrange) c.arrange();
      };
      EXPECT_EQ(RunReferenceExport(scenario).hostCalls, CallsOfFrames(c.failedFrame + 1, 24));
      ExpectOnEveryCoreCount(scenario, FailedExport(c.failedFrame, c.why),
                             FramesWritten(scenario, c.failedFrame), /*sameCalls=*/false);
    }
  }
}

// Another program holds an earlier export's frame 9 for a moment (a viewer,
// a thumbnailer): its rename is tried again after growing pauses, and only
// the frames behind it wait with it. Held for longer than the pauses last,
// it fails as any frame does. The fake counts the pauses, it does not sleep.
TEST(ExportFrameSequenceTest, FrameHeldByAnotherProgramForAMomentIsWaitedOut) {
  ExportScenario earlier;
  FakeFiles earlierExport;
  for (int i = 0; i < 24; ++i)
    earlierExport[DefaultFramePath(i)] = ExpectedFrameFile(earlier, 100 + i);
  struct Case {
    const char* what;
    int refusals;
    ExportOutcome outcome;
    std::vector<int> pauses;
  };
  const std::vector<int> allPauses(kRenamePausesMilliseconds.begin(),
                                   kRenamePausesMilliseconds.end());
  const Case cases[] = {
      {"refused three times", 3, kSucceeded, {allPauses.begin(), allPauses.begin() + 3}},
      {"refused on every try", static_cast<int>(allPauses.size()) + 1,
       FailedExport(9, {FrameSaveResult::renameRefused, kFakeErrorAccessDenied}), allPauses},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    ExportScenario scenario;
    scenario.filesBefore = earlierExport;
    scenario.arrange = [&c] {
      fakeWriter.faults.renameRefusalsOnto = {{DefaultFramePath(9), c.refusals}};
    };
    const bool succeeded = c.outcome == kSucceeded;
    ExpectOnEveryCoreCount(scenario, c.outcome, FramesWritten(scenario, succeeded ? 24 : 9),
                           /*sameCalls=*/succeeded);
    for (const int cores : {1, 8}) EXPECT_EQ(RunExportOn(cores, scenario).pauses, c.pauses);
  }
}

// Where the system knows no rename with POSIX semantics (FAT, a network
// share, an older Windows), the first frame finds that out, and every
// frame takes the plain replacing rename.
TEST(ExportFrameSequenceTest, RenameWithoutPosixSemanticsIsFoundOutOnceAnExport) {
  ExportScenario scenario;
  scenario.arrange = [] { fakeWriter.faults.posixRenameUnsupported = true; };
  ExpectOnEveryCoreCount(scenario, kSucceeded, FramesWritten(scenario, 24));
  for (const int cores : {1, 8}) {
    SCOPED_TRACE(testing::Message() << cores << " cores");
    const ExportRun run = RunExportOn(cores, scenario);
    const auto renames = [&run](const char* kind) {
      return std::count_if(run.writerCalls.begin(), run.writerCalls.end(),
                           [kind](const std::string& call) { return call.starts_with(kind); });
    };
    EXPECT_EQ(renames("Rename POSIX"), 1);
    EXPECT_EQ(renames("Rename plain"), 24);
  }
}

// A disk that fills: frames saved at once share the room, so a frame that
// fails beside others is written again alone, and the folder ends as the
// one-frame-at-a-time export leaves it: whole frames up to the first that
// did not fit, and the earlier export's files from there on, untouched.
TEST(ExportFrameSequenceTest, DiskThatFillsEndsAsWithOneFrameAtATime) {
  ExportScenario earlier;
  FakeFiles earlierExport;
  for (int i = 0; i < 30; ++i) {
    earlierExport[DefaultFramePath(i)] = ExpectedFrameFile(earlier, 200 + i);
  }
  for (const bool overAnEarlierExport : {false, true}) {
    SCOPED_TRACE(overAnEarlierExport ? "over an earlier export" : "into an empty folder");
    ExportScenario scenario;
    scenario.frameCount = 30;
    scenario.width = 6;
    scenario.height = 4;
    if (overAnEarlierExport) scenario.filesBefore = earlierExport;
    scenario.arrange = [] {
      // Room for what is there, eight frames more, and a bit.
      std::uint64_t used = 0;
      for (const auto& [path, file] : fakeWriter.files) used += file.pixels.size() * 4;
      fakeWriter.faults.diskBytes = used + 8 * 6 * 4 * 4 + 40;
    };
    const ExportRun reference = RunReferenceExport(scenario);
    int written = 0;
    while (written < 30 && reference.files.count(DefaultFramePath(written)) != 0 &&
           reference.files.at(DefaultFramePath(written)) == ExpectedFrameFile(scenario, written)) {
      ++written;
    }
    EXPECT_GE(written, 8);
    EXPECT_LT(written, 30);
    ExpectOnEveryCoreCount(scenario,
                           FailedExport(written, {FrameSaveResult::saveFailed, kFakeErrorDiskFull}),
                           FramesWritten(scenario, written), /*sameCalls=*/false);
  }
}

// A frame that fails beside others but not alone is no failure at all.
TEST(ExportFrameSequenceTest, FrameThatFailsOnlyBesideOthersIsWrittenAlone) {
  ExportScenario scenario;
  scenario.frameCount = 24;
  scenario.arrange = [] {
    // Room for the whole export, but not for many frames in flight at once.
    fakeWriter.faults.diskBytes = 24 * 6 * 4 + 3 * 6 * 4;
  };
  ExpectOnEveryCoreCount(scenario, kSucceeded, FramesWritten(scenario, 24));
}

// Frames that share one name on a disk with room for two: one at a time,
// each replaces the last and all fit; a frame written alone must not start
// before the previous frame's move is done.
TEST(ExportFrameSequenceTest, FramesThatShareOneNameFitOnANearlyFullDisk) {
  ExportScenario scenario;
  scenario.frameCount = 26;
  scenario.numberFormat = u"";
  scenario.arrange = [] {
    // Saves that take no time, so that a save started during the previous
    // frame's move would find that frame's temporary file still there.
    fakeWriter.faults.diskBytes = 2 * 6 * 4 + 8;
  };
  ExpectOnEveryCoreCount(scenario, kSucceeded,
                         {{u"D:\\seq\\shot.png", ExpectedFrameFile(scenario, 25)}});
}

TEST(ExportFrameSequenceTest, FramesThatShareOneNameEndWithTheLastFrame) {
  for (const char16_t* format : {u"frame", u""}) {
    SCOPED_TRACE(Narrow(format));
    ExportScenario scenario;
    scenario.frameCount = 16;
    scenario.numberFormat = format;
    const std::u16string name = std::u16string(u"D:\\seq\\shot") + format + u".png";
    ExpectOnEveryCoreCount(scenario, kSucceeded, {{name, ExpectedFrameFile(scenario, 15)}});
  }
}

TEST(ExportFrameSequenceTest, FrameNamedLikeADeviceFailsBeforeItIsSaved) {
  struct Case {
    std::u16string savePath;
    std::u16string format;
  };
  const Case cases[] = {
      {u"D:\\seq\\nul.v2.png", u"_%05d"},
      {u"D:\\seq\\AUX.final.png", u"_%05d"},
      {u"D:\\seq\\com1.a.png", u"_%05d"},
      {u"D:\\seq\\Lpt9 .x.png", u"_%05d"},
      {u"D:\\seq\\LPT\u00B3.x.png", u"_%05d"},
      {u"D:nul.v2.png", u"_%05d"},  // on a drive's current folder
      {u"D:\\seq\\CONOUT$.png", u""},
      {u"nul.png", u".%d"},
      {u"D:/seq/prn.png", u""},        // the last '/' too ends a folder
      {u"D:\\seq\\NUL.png", u"%.0d"},  // only frame 0's name is the device
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(Narrow(c.savePath) + " with " + Narrow(c.format));
    ExportScenario scenario;
    scenario.frameCount = 5;
    scenario.savePath = c.savePath;
    scenario.numberFormat = c.format;
    EXPECT_EQ(RunReferenceExport(scenario).hostCalls, CallsOfFrames(1, 5));
    ExpectOnEveryCoreCount(scenario, FailedExport(0, {FrameNameReason::deviceName}), {});
    const ExportRun run = RunExportOn(1, scenario);
    EXPECT_EQ(std::count_if(run.writerCalls.begin(), run.writerCalls.end(),
                            [](const std::string& call) { return call.starts_with("Save"); }),
              0);
  }
}

TEST(ExportFrameSequenceTest, SettingsAreReadAnewForEveryFrame) {
  ExportScenario scenario;
  scenario.frameCount = 30;
  scenario.arrange = [] {
    fakeHost.onGetFrame = [](int frameIndex) {
      if (frameIndex == 10) fakeHost.settings.divideRgbByAlpha = 0;
      if (frameIndex == 20)
        BoundedCopy(fakeHost.settings.numberFormat, kNumberFormatCapacity, u"-%03d");
    };
  };
  FakeFiles files;
  ExportScenario dividing = scenario;
  ExportScenario notDividing = scenario;
  notDividing.divideRgbByAlpha = 0;
  for (int i = 0; i < 20; ++i) {
    files[DefaultFramePath(i)] = ExpectedFrameFile(i < 10 ? dividing : notDividing, i);
  }
  for (int i = 20; i < 30; ++i) {
    files[u"D:\\seq\\shot-0" + std::u16string(1, static_cast<char16_t>(u'0' + i / 10)) +
          std::u16string(1, static_cast<char16_t>(u'0' + i % 10)) + u".png"] =
        ExpectedFrameFile(notDividing, i);
  }
  ExpectOnEveryCoreCount(scenario, kSucceeded, files);
}

TEST(ExportFrameSequenceTest, SizesTheWriterCannotTakeFailTheFirstFrame) {
  struct Case {
    int width;
    int height;
    FrameSaveResult result;
  };
  // Too many bytes for one buffer, negative, empty (GDI+ refuses an empty
  // bitmap), and more than the fake's memory: all for want of memory.
  const FrameSaveResult noBuffer = FrameSaveResult::bufferNotAllocated;
  const FrameSaveResult noBitmap = FrameSaveResult::bitmapNotCreated;
  const Case cases[] = {{536870912, 1, noBuffer}, {-5, 70000, noBuffer}, {2, -3, noBuffer},
                        {0, 3, noBitmap},         {3, 0, noBitmap},      {4096, 4096, noBuffer}};
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << c.width << " x " << c.height);
    ExportScenario scenario;
    scenario.width = c.width;
    scenario.height = c.height;
    scenario.frameCount = 3;
    EXPECT_EQ(RunReferenceExport(scenario).hostCalls, CallsOfFrames(1, 3));
    ExpectOnEveryCoreCount(scenario, FailedExport(0, {c.result, kErrorNotEnoughMemory}), {});
  }
}

TEST(ExportFrameSequenceTest, NoFramesMeansNoCallsAndSuccessWhateverElseIsWrong) {
  for (const int frameCount : {0, -1, -2147483647 - 1}) {
    for (const bool usable : {true, false}) {
      SCOPED_TRACE(testing::Message() << "count " << frameCount << ", usable " << usable);
      ExportScenario scenario;
      scenario.frameCount = frameCount;
      scenario.numberFormat = usable ? u"_%05d" : u"%s";
      if (!usable) scenario.savePath = std::u16string(5000, u'a');
      const ExportRun run = RunExportOn(4, scenario);
      EXPECT_EQ(run.outcome, kSucceeded);
      EXPECT_TRUE(run.hostCalls.empty());
      EXPECT_TRUE(run.writerCalls.empty());
    }
  }
}

TEST(ExportFrameSequenceTest, UnusableFormatOrPathRefusesTheJobBeforeAnyCall) {
  const std::u16string directory = u"D:\\seq\\";
  struct Refusal {
    std::u16string format;
    std::u16string savePath;
    FrameNameReason reason;
    std::uint32_t lastError;  // what the entry point leaves
  };
  const FrameNameReason refused = FrameNameReason::refusedNumberFormat;
  const FrameNameReason character = FrameNameReason::characterNotAllowed;
  const FrameNameReason component = FrameNameReason::componentNotAllowed;
  const std::u16string shot = directory + u"shot.png";
  const Refusal refusals[] = {
      {u"%s", shot, refused, kErrorInvalidName},
      {u"%n", shot, refused, kErrorInvalidName},
      {u"_%05d%d", shot, refused, kErrorInvalidName},
      {u"_%*d", shot, refused, kErrorInvalidName},
      {u"_%05", shot, refused, kErrorInvalidName},
      // Frames that would leave the folder, or name no file.
      {u"%d\\..\\..\\out", shot, component, kErrorInvalidName},
      {u"\\..\\%d", shot, component, kErrorInvalidName},
      {u"_%05d:x", shot, character, kErrorInvalidName},
      {u"a*b%d", shot, character, kErrorInvalidName},
      {u"a|%d", shot, character, kErrorInvalidName},
      {u"_%05d", std::u16string(4096, u'a'), FrameNameReason::savePathTooLong,
       kErrorFileNameExceedsRange},
      {u"_%05d", directory + std::u16string(260, u'b') + u".png", FrameNameReason::baseNameTooLong,
       kErrorFileNameExceedsRange},
      {u"_%05d", directory + u"shot." + std::u16string(259, u'e'),
       FrameNameReason::extensionTooLong, kErrorFileNameExceedsRange},
  };
  for (const Refusal& r : refusals) {
    SCOPED_TRACE(testing::Message() << Narrow(r.format) << " on a path of " << r.savePath.size());
    ExportScenario scenario;
    scenario.numberFormat = r.format;
    scenario.savePath = r.savePath;
    const ExportRun run = RunExportOn(4, scenario);
    EXPECT_EQ(run.outcome, FailedExport(std::nullopt, {r.reason}));
    EXPECT_EQ(SystemErrorOfExport(run.outcome), r.lastError);
    EXPECT_TRUE(run.hostCalls.empty());
    EXPECT_TRUE(run.writerCalls.empty());
  }
}

TEST(ExportFrameSequenceTest, PathThatCannotBeHeldWholeFailsTheFrame) {
  // A directory part of 4085 leaves room for "shot_00000" but not for
  // "shot_000000": the path is never cut to fit.
  ExportScenario scenario;
  scenario.frameCount = 1;
  scenario.savePath = std::u16string(4084, u'd') + u"\\shot";
  const ExportRun fits = RunExportOn(1, scenario);
  EXPECT_EQ(fits.outcome, kSucceeded);
  EXPECT_EQ(fits.files.size(), 1u);
  scenario.numberFormat = u"_%06d";
  ExpectOnEveryCoreCount(scenario, FailedExport(0, {FrameNameReason::framePathTooLong}), {});
}

TEST(ExportFrameSequenceTest, TemporaryNamesThatAreTakenAreSkipped) {
  ExportScenario scenario;
  scenario.frameCount = 6;
  scenario.arrange = [] { fakeWriter.faults.namesTakenBeforeCreating = 5; };
  ExpectOnEveryCoreCount(scenario, kSucceeded, FramesWritten(scenario, 6));
}

}  // namespace
