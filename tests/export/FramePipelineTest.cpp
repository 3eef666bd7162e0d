// The threads of the export: what it does with fewer than it planned, and
// the real pipeline driven through orders of events that the test
// chooses, with every save held at a gate until the test lets it finish.
// The rules of the order themselves are FrameOrderTest's; here the threads
// must carry them out, and the folder must end as the reference export
// leaves it.
#include "export/FramePipeline.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <functional>
#include <set>
#include <string>
#include <thread>
#include <vector>

#include "encode/ConvertFrameToArgb.h"
#include "export/ExportMachine.h"
#include "naming/BoundedText.h"
#include "naming/SavePathParts.h"
#include "tests/support/ExportRun.h"
#include "tests/support/FakeFrameWriter.h"
#include "tests/support/FakeHost.h"
#include "tests/support/PrintExportOutcome.h"
#include "tests/support/WatchedThreads.h"

namespace {

using Frames = std::multiset<int>;

// The standard threads as a process short of resources has them: only so
// many threads start, and the lock may not be had.
constexpr int kAnyNumberOfThreads = -1;
struct ThreadFaults {
  int threadsAllowed = kAnyNumberOfThreads;
  bool lockFails = false;
  int threadsStarted = 0;
};
ThreadFaults threadFaults;  // changed and read on the host's thread alone

const WorkerThreads kThreadsShortOfResources = [] {
  WorkerThreads threads = PlatformWorkerThreads();
  threads.startThread = [](void (*run)(void* context), void* context,
                           const GroupProcessors* processors) -> void* {
    if (threadFaults.threadsAllowed != kAnyNumberOfThreads &&
        threadFaults.threadsStarted >= threadFaults.threadsAllowed) {
      return nullptr;
    }
    ++threadFaults.threadsStarted;
    return PlatformWorkerThreads().startThread(run, context, processors);
  };
  threads.createMonitor = []() -> void* {
    return threadFaults.lockFails ? nullptr : PlatformWorkerThreads().createMonitor();
  };
  return threads;
}();

TEST(FramePipelineTest, WhatCannotBeHadLeavesTheFramesToBeWrittenOneAtATime) {
  // No thread is started for frames that go one at a time.
  struct Case {
    const char* missing;
    std::function<void()> arrange;
    ExportOutcome outcome;
    int peakSaves;
    int threadsStarted;
    int threadsAllowed = kAnyNumberOfThreads;
  };
  const Case cases[] = {
      {"GDI+ does not start", [] { fakeWriter.faults.startupFails = true; },
       FailedExport(0, {FrameSaveResult::bitmapNotCreated, kErrorNotEnoughMemory}), 0, 0},
      {"no PNG encoder",
       [] {
         fakeWriter.encoders = {{u"image/bmp", 1}};
       },
       FailedExport(0, {FrameSaveResult::encoderNotFound, kErrorNotFound}), 0, 0},
      {"a single buffer", [] { fakeWriter.faults.buffersAllowed = 1; }, {}, 1, 0},
      {"no buffer at all", [] { fakeWriter.faults.buffersAllowed = 0; },
       FailedExport(0, {FrameSaveResult::bufferNotAllocated, kErrorNotEnoughMemory}), 0, 0},
      {"no thread", {}, {}, 1, 0, 0},
      {"a single thread", {}, {}, 1, 1, 1},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.missing);
    ExportScenario scenario;
    scenario.frameCount = 8;
    scenario.arrange = c.arrange;
    const ExportRun reference = RunReferenceExport(scenario);
    threadFaults = {.threadsAllowed = c.threadsAllowed};
    const ExportRun run = RunExportOn(8, scenario, kThreadsShortOfResources);
    EXPECT_EQ(reference.outcome, c.outcome);
    EXPECT_EQ(run.outcome, c.outcome);
    EXPECT_EQ(run.hostCalls, reference.hostCalls);
    EXPECT_TRUE(run.files == reference.files);
    EXPECT_LE(run.peakSavesRunning, c.peakSaves);
    EXPECT_EQ(threadFaults.threadsStarted, c.threadsStarted);
    EXPECT_EQ(run.leftovers, "");
  }
}

// Without its lock the export cannot start: it fails before it asks the
// host for anything, for want of memory, and leaves nothing.
TEST(FramePipelineTest, ExportWithoutItsLockFailsBeforeAnyFrame) {
  ExportScenario scenario;
  scenario.frameCount = 8;
  threadFaults = {.lockFails = true};
  const ExportRun run = RunExportOn(8, scenario, kThreadsShortOfResources);
  threadFaults = {};
  EXPECT_EQ(run.outcome, FailedExport(std::nullopt, {.reason = PipelineNotStarted{}}));
  EXPECT_EQ(SystemErrorOfExport(run.outcome), kErrorNotEnoughMemory);
  EXPECT_TRUE(run.hostCalls.empty());
  EXPECT_TRUE(run.files.empty());
  EXPECT_EQ(run.leftovers, "");
}

// The renames of temporary files over frame names, in the order they were made.
std::vector<std::string> MovesMade() {
  const std::lock_guard lock(fakeWriter.mutex);
  std::vector<std::string> moves;
  for (const std::string& call : fakeWriter.calls) {
    if (call.starts_with("Rename")) moves.push_back(call.substr(call.rfind('\\') + 1));
  }
  return moves;
}

std::vector<std::string> MovesOfFrames(int first, int last) {
  std::vector<std::string> moves;
  for (int i = first; i <= last; ++i) {
    moves.push_back(Narrow(DefaultFramePath(i)).substr(7));
  }
  return moves;
}

// An export of `scenario` on `cores` cores whose saves wait at the gate,
// on a thread of its own; the test lets the saves go one by one.
class GatedExport {
 public:
  GatedExport(int cores, ExportScenario scenario) {
    const std::function<void()> arrange = scenario.arrange;
    scenario.arrange = [arrange] {
      if (arrange) arrange();
      CloseSaveGate();
    };
    host_ = StartWatchedThread(
        [this, cores, scenario] { run_ = RunExportOn(cores, scenario, WatchedWorkerThreads()); });
  }
  ~GatedExport() {
    OpenSaveGate();
    if (host_.joinable()) host_.join();
  }

  // Lets the save of `frame` finish, and waits until the export is still.
  void Release(int frame) {
    ASSERT_TRUE(ReleaseSave(frame)) << "frame " << frame << " was not at the gate";
    ASSERT_TRUE(WaitUntilStill());
  }

  // Lets every save go and waits for the export's end.
  const ExportRun& Finish() {
    OpenSaveGate();
    host_.join();
    return run_;
  }

 private:
  std::thread host_;
  ExportRun run_;
};

struct GateOpenedAtTheEnd {
  ~GateOpenedAtTheEnd() { OpenSaveGate(); }
};

Frames FramesFrom(int first, int last) {
  Frames frames;
  for (int i = first; i <= last; ++i) frames.insert(i);
  return frames;
}

// The host's thread fetches frames until every frame in flight is taken,
// then waits; each frame put in place lets it fetch one more. Two cores
// are already two saves at once.
TEST(FramePipelineTest, FetchingWaitsWhileEveryFrameInFlightIsBeingWritten) {
  for (const int cores : {2, 3}) {
    SCOPED_TRACE(testing::Message() << cores << " cores");
    ExportScenario scenario;
    scenario.frameCount = 16;
    const FramePipelinePlan plan = PlanFramePipeline(cores, 1ull << 34, 3 * 2 * 4, 16);
    ASSERT_EQ(plan.encodingThreads, cores);
    ASSERT_EQ(plan.framesInFlight, cores + 1);

    GatedExport exporting(cores, scenario);
    ASSERT_TRUE(WaitUntilStill());
    EXPECT_EQ(SavesAtTheGate(), FramesFrom(0, cores - 1));
    EXPECT_EQ(fakeHost.framesFetched, cores + 1);
    exporting.Release(1);
    Frames atTheGate = FramesFrom(2, cores);
    atTheGate.insert(0);
    EXPECT_EQ(SavesAtTheGate(), atTheGate);
    EXPECT_EQ(fakeHost.framesFetched, cores + 1);
    exporting.Release(0);
    EXPECT_EQ(MovesMade(), MovesOfFrames(0, 1));
    EXPECT_EQ(fakeHost.framesFetched, cores + 3);
    EXPECT_EQ(SavesAtTheGate(), FramesFrom(2, cores + 1));

    const ExportRun& run = exporting.Finish();
    EXPECT_TRUE(run.result);
    EXPECT_EQ(run.files, RunReferenceExport(scenario).files);
    EXPECT_EQ(run.peakSavesRunning, plan.encodingThreads);
    EXPECT_EQ(run.leftovers, "");
  }
}

// Fewer buffers than frames in flight: as many frames are written at once
// as there are buffers, two already being two at once, and the rest wait.
TEST(FramePipelineTest, FramesAtOnceAreTheBuffersHad) {
  for (const int buffers : {2, 3}) {
    SCOPED_TRACE(testing::Message() << buffers << " buffers");
    ExportScenario scenario;
    scenario.frameCount = 8;
    scenario.arrange = [buffers] { fakeWriter.faults.buffersAllowed = buffers; };
    GatedExport exporting(8, scenario);
    ASSERT_TRUE(WaitUntilStill());
    EXPECT_EQ(SavesAtTheGate(), FramesFrom(0, buffers - 1));
    EXPECT_EQ(fakeHost.framesFetched, buffers);
    EXPECT_EQ(WatchedThreadsLeft(), buffers + 1) << "a worker a buffer, and the host's thread";

    const ExportRun& run = exporting.Finish();
    EXPECT_TRUE(run.result);
    EXPECT_EQ(run.files, RunReferenceExport(scenario).files);
    EXPECT_EQ(run.peakSavesRunning, buffers);
    EXPECT_EQ(run.leftovers, "");
  }
}

TEST(FramePipelineTest, FramesFinishingOutOfOrderArePutInPlaceInFrameOrder) {
  ExportScenario scenario;
  scenario.frameCount = 6;
  GatedExport exporting(3, scenario);
  ASSERT_TRUE(WaitUntilStill());
  EXPECT_EQ(SavesAtTheGate(), (Frames{0, 1, 2}));
  exporting.Release(2);
  exporting.Release(1);
  EXPECT_EQ(MovesMade(), MovesOfFrames(0, -1));
  exporting.Release(0);
  EXPECT_EQ(MovesMade(), MovesOfFrames(0, 2));
  exporting.Release(4);
  exporting.Release(5);
  EXPECT_EQ(MovesMade(), MovesOfFrames(0, 2));
  exporting.Release(3);
  EXPECT_EQ(MovesMade(), MovesOfFrames(0, 5));

  const ExportRun& run = exporting.Finish();
  EXPECT_TRUE(run.result);
  EXPECT_EQ(run.files, RunReferenceExport(scenario).files);
  EXPECT_EQ(run.leftovers, "");
  // GDI+ once for the whole export, not once a frame.
  EXPECT_EQ(std::count(run.writerCalls.begin(), run.writerCalls.end(), "GdiplusStartup"), 1);
}

// Frame 1 fails beside frames 0 and 2: frame 2's file goes, frame 0's
// counts, and from frame 1 on every frame is written alone, one at a time.
TEST(FramePipelineTest, FrameThatFailsBesideOthersIsWrittenAgainAloneAndSoAreTheLaterFrames) {
  for (const bool failsAlone : {false, true}) {
    SCOPED_TRACE(failsAlone ? "it fails alone too" : "it succeeds alone");
    ExportScenario scenario;
    scenario.frameCount = 6;
    scenario.arrange = [failsAlone] {
      if (failsAlone) fakeWriter.faults.saveFailsForFrames = {1};
      fakeWriter.faults.firstSaveFailsForFrames = {1};
    };
    GatedExport exporting(3, scenario);
    ASSERT_TRUE(WaitUntilStill());
    exporting.Release(2);
    exporting.Release(1);
    EXPECT_EQ(SavesAtTheGate(), (Frames{0, 3}));
    exporting.Release(3);
    exporting.Release(0);
    EXPECT_EQ(MovesMade(), MovesOfFrames(0, 0));
    EXPECT_EQ(SavesAtTheGate(), (Frames{1}));
    exporting.Release(1);
    if (!failsAlone) {
      for (int frame = 2; frame < 6; ++frame) {
        EXPECT_EQ(SavesAtTheGate(), (Frames{frame}));
        exporting.Release(frame);
      }
      EXPECT_EQ(MovesMade(), MovesOfFrames(0, 5));
    }
    EXPECT_EQ(SavesAtTheGate(), Frames{});

    const ExportRun& run = exporting.Finish();
    // Written alone, the frame fails only when it fails alone too, and
    // then for the reason of its attempt alone (the device's error), not
    // for the full disk beside the others.
    ExportScenario alone = scenario;
    alone.arrange = [failsAlone] {
      if (failsAlone) fakeWriter.faults.saveFailsForFrames = {1};
    };
    const ExportRun reference = RunReferenceExport(alone);
    EXPECT_EQ(reference.outcome,
              failsAlone ? FailedExport(1, {FrameSaveResult::saveFailed, kFakeErrorIoDevice})
                         : ExportOutcome{});
    EXPECT_EQ(run.outcome, reference.outcome);
    EXPECT_EQ(run.files, reference.files);
    EXPECT_EQ(run.leftovers, "");
  }
}

// Two frames in a row are converted in bands by the host's thread and the
// idle workers: each frame whole, a short last band included. Which thread
// takes which band, and that each is taken once, is the frame order's.
TEST(FramePipelineTest, FramesAreConvertedWholeInBandsSharedWithTheWorkers) {
  ResetFakeFrameWriter();
  constexpr int kWidth = 5, kHeight = 70;  // bands of 32, 32 and 6 rows
  constexpr std::size_t kFrameBytes = kWidth * kHeight * 4;
  ExportMachine machine = MakeFakeMachine(3);
  machine.threads = &WatchedWorkerThreads();
  FramePipeline pipeline;
  ASSERT_TRUE(OpenFramePipeline(&pipeline, machine, {3, 4}, kWidth, kHeight, kFrameBytes));
  ASSERT_TRUE(WaitUntilStill());
  ASSERT_EQ(WatchedThreadsLeft(), 3) << "three workers to take bands";
  // Every band of the last conversion taken once and converted.
  const auto noBandLeft = [&] {
    machine.threads->lock(pipeline.monitor);
    const ConversionInOrder left = pipeline.order.conversion;
    machine.threads->unlock(pipeline.monitor);
    EXPECT_EQ(left.bandsTaken, left.bands);
    EXPECT_EQ(left.bandsDone, left.bands);
  };
  noBandLeft();

  for (const int frame : {0, 1}) {
    SCOPED_TRACE(testing::Message() << "frame " << frame);
    std::vector<std::uint16_t> pixels(kWidth * kHeight * 4);  // four halves a pixel
    for (std::size_t i = 0; i < pixels.size(); ++i) {
      pixels[i] = static_cast<std::uint16_t>((i * 2654435761u + frame * 977u) % 0x3C01);
    }
    std::vector<std::uint32_t> expected(kWidth * kHeight);
    ConvertFrameToArgb(pixels.data(), kWidth, kHeight, frame == 0, expected.data());
    FrameSlot* const slot = TakeFreeSlot(&pipeline);
    ASSERT_NE(slot, nullptr);
    ConvertIntoSlot(&pipeline, frame, slot, pixels.data(), kWidth, kHeight, frame == 0);
    const auto* const converted = static_cast<const std::uint32_t*>(slot->buffer);
    EXPECT_TRUE(std::equal(expected.begin(), expected.end(), converted));
    // Every thread is still once the frame is converted: none goes on
    // taking bands of a frame that is not there.
    EXPECT_TRUE(WaitUntilStill());
    noBandLeft();
  }
  EXPECT_EQ(CloseFramePipeline(&pipeline), ExportOutcome{});
  EXPECT_EQ(WatchedThreadsLeft(), 0);
}

// A frame submitted while every worker waits is taken at once: nothing
// else would wake them while the host's thread waits for a slot.
TEST(FramePipelineTest, FrameSubmittedWhileTheWorkersWaitIsTakenAtOnce) {
  ResetFakeFrameWriter();
  CloseSaveGate();
  constexpr std::size_t kFrameBytes = 4 * 3 * 4;
  ExportMachine machine = MakeFakeMachine(2);
  machine.threads = &WatchedWorkerThreads();
  FramePipeline pipeline;
  // Gone before the pipeline, so that a failed assertion cannot leave its
  // destructor waiting for a save held at the gate.
  const GateOpenedAtTheEnd gate;
  ASSERT_TRUE(OpenFramePipeline(&pipeline, machine, {2, 3}, 4, 3, kFrameBytes));
  ASSERT_TRUE(WaitUntilStill());

  FrameSlot* const slot = TakeFreeSlot(&pipeline);
  ASSERT_NE(slot, nullptr);
  std::fill_n(static_cast<std::uint32_t*>(slot->buffer), 4 * 3, 0xFF000000u);
  BoundedCopy(slot->framePath, kSavePathCapacity, DefaultFramePath(0).c_str());
  SubmitFrame(&pipeline, 0, slot);
  ASSERT_TRUE(WaitUntilStill());
  EXPECT_EQ(SavesAtTheGate(), (Frames{0}));

  OpenSaveGate();
  EXPECT_EQ(CloseFramePipeline(&pipeline), ExportOutcome{});
  EXPECT_EQ(fakeWriter.files.count(DefaultFramePath(0)), 1u);
  EXPECT_EQ(FakeWriterLeftovers(), "");
}

// A callback that throws leaves the export through the pipeline's
// destructor: the frames already submitted are written, every worker is
// joined, nothing is left over.
TEST(FramePipelineTest, ExceptionFromAHostCallbackLeavesNoThreadBehind) {
  for (const int cores : {1, 2, 8}) {
    SCOPED_TRACE(testing::Message() << cores << " cores");
    ExportScenario scenario;
    scenario.frameCount = 12;
    scenario.arrange = [] {
      fakeHost.onGetFrame = [](int frameIndex) {
        if (frameIndex == 5) throw HostCallbackException{};
      };
    };
    std::thread host = StartWatchedThread([&] {
      const ExportRun run = RunExportOn(cores, scenario, WatchedWorkerThreads());
      EXPECT_TRUE(run.threw);
      EXPECT_EQ(run.files, RunReferenceExport(scenario).files);
      EXPECT_EQ(run.files.size(), 5u);
      EXPECT_EQ(run.leftovers, "");
    });
    host.join();
    EXPECT_EQ(WatchedThreadsLeft(), 0);
  }
}

}  // namespace
