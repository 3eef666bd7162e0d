// How the parallel export plans its threads and frames in flight, and what
// it does with fewer of them than planned. The files and calls themselves
// are compared with the one-frame-at-a-time export in
// ExportFrameSequenceTest.
#include "export/FramePipeline.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <functional>
#include <mutex>

#include "tests/support/ExportRun.h"
#include "tests/support/FakeFrameWriter.h"
#include "tests/support/FakeHost.h"

namespace {

TEST(FramePipelinePlanTest, ThreadsFollowCoresAndFramesInFlightFitMemory) {
  constexpr std::size_t k1080p = 1920 * 1080 * 4;
  constexpr std::size_t k2160p = 3840 * 2160 * 4;
  constexpr std::uint64_t kGiB = 1ull << 30;
  struct Case {
    const char* machine;
    int cores;
    std::uint64_t memory;
    std::size_t frameBytes;
    int frameCount;
    FramePipelinePlan plan;
  };
  const Case cases[] = {
      {"one core", 1, 16 * kGiB, k1080p, 100, {1, 1}},
      {"a one-frame job", 8, 16 * kGiB, k1080p, 1, {1, 1}},
      {"two cores", 2, 16 * kGiB, k1080p, 100, {2, 3}},
      {"eight cores", 8, 16 * kGiB, k1080p, 100, {8, 10}},
      {"sixteen cores", 16, 16 * kGiB, k1080p, 100, {16, 20}},
      {"a short job", 16, 16 * kGiB, k1080p, 5, {5, 5}},
      {"more cores than threads pay", 256, 64 * kGiB, k1080p, 1000, {64, 80}},
      // Buffers take at most a quarter of the free memory: 512 MiB / 33 MB.
      {"32 cores, 2 GiB free, 2160p", 32, 2 * kGiB, k2160p, 1000, {16, 16}},
      {"32 cores, 16 GiB free, 2160p", 32, 16 * kGiB, k2160p, 1000, {32, 40}},
      {"2 cores, 512 MiB free, 2160p", 2, kGiB / 2, k2160p, 1000, {2, 3}},
      {"2 cores, 200 MiB free, 2160p", 2, 200u << 20, k2160p, 1000, {1, 1}},
      {"nothing known of the memory", 8, 0, k1080p, 100, {1, 1}},
      {"an empty frame", 8, 16 * kGiB, 0, 100, {1, 1}},
  };
  for (const Case& c : cases) {
    const FramePipelinePlan plan = PlanFramePipeline(c.cores, c.memory, c.frameBytes, c.frameCount);
    EXPECT_EQ(plan.encodingThreads, c.plan.encodingThreads) << c.machine;
    EXPECT_EQ(plan.framesInFlight, c.plan.framesInFlight) << c.machine;
  }
}

// Frames fetched and not yet put in place or removed, at their most: the
// host's thread must wait for a slot rather than fetch further ahead.
int peakFramesInFlight = 0;

void NoteFramesInFlight(int frameIndex) {
  const std::lock_guard lock(fakeWriter.mutex);
  const auto done =
      std::count_if(fakeWriter.calls.begin(), fakeWriter.calls.end(),
                    [](const std::string& call) { return call.starts_with("ReplaceFile"); });
  peakFramesInFlight = std::max(peakFramesInFlight, frameIndex + 1 - static_cast<int>(done));
}

TEST(FramePipelineTest, FetchingWaitsWhileEveryFrameInFlightIsBeingWritten) {
  ExportScenario scenario;
  scenario.frameCount = 16;
  scenario.arrange = [] {
    fakeWriter.faults.saveTime = std::chrono::milliseconds(20);
    fakeHost.onGetFrame = NoteFramesInFlight;
  };
  const FramePipelinePlan plan = PlanFramePipeline(3, 1ull << 34, 3 * 2 * 4, 16);
  ASSERT_EQ(plan.encodingThreads, 3);
  ASSERT_EQ(plan.framesInFlight, 4);

  peakFramesInFlight = 0;
  const ExportRun run = RunExportOn(3, scenario);
  EXPECT_TRUE(run.result);
  EXPECT_EQ(run.files.size(), 16u);
  EXPECT_EQ(peakFramesInFlight, plan.framesInFlight);
  EXPECT_EQ(run.peakSavesRunning, plan.encodingThreads);
  EXPECT_EQ(run.leftovers, "");
}

TEST(FramePipelineTest, WhatCannotBeHadLeavesTheFramesToBeWrittenOneAtATime) {
  struct Case {
    const char* missing;
    std::function<void()> arrange;
    bool result;
    int peakSaves;
  };
  const Case cases[] = {
      {"GDI+ does not start", [] { fakeWriter.faults.startupFails = true; }, false, 0},
      {"no PNG encoder",
       [] {
         fakeWriter.encoders = {{u"image/bmp", 1}};
       },
       false, 0},
      {"a single buffer", [] { fakeWriter.faults.buffersAllowed = 1; }, true, 1},
      {"no buffer at all", [] { fakeWriter.faults.buffersAllowed = 0; }, false, 0},
      {"two buffers", [] { fakeWriter.faults.buffersAllowed = 2; }, true, 2},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.missing);
    ExportScenario scenario;
    scenario.frameCount = 8;
    scenario.arrange = [&c] {
      fakeWriter.faults.saveTime = std::chrono::milliseconds(3);
      c.arrange();
    };
    const ExportRun reference = RunExportOn(1, scenario);
    const ExportRun run = RunExportOn(8, scenario);
    EXPECT_EQ(reference.result, c.result);
    EXPECT_EQ(run.result, c.result);
    EXPECT_EQ(run.hostCalls, reference.hostCalls);
    EXPECT_TRUE(run.files == reference.files);
    EXPECT_LE(run.peakSavesRunning, c.peakSaves);
    EXPECT_EQ(run.leftovers, "");
  }
}

}  // namespace
