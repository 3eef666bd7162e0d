// How an export runs: the plan for a job on a machine, what it asks for,
// and how it runs with what it was given. Plain arithmetic, in tables.
#include "export/FramePipelinePlan.h"

#include <gtest/gtest.h>

#include <cstddef>
#include <cstdint>
#include <optional>

namespace {

TEST(FramePipelinePlanTest, ThreadsFollowCoresAndFramesInFlightFitMemory) {
  constexpr std::size_t k1080p = 1920 * 1080 * 4;
  constexpr std::size_t k2160p = 3840 * 2160 * 4;
  constexpr std::uint64_t kGiB = 1ull << 30;
  struct Case {
    const char* machine;
    int cores;
    std::uint64_t memory;
    std::optional<std::size_t> frameBytes;
    int frameCount;
    FramePipelinePlan plan;
  };
  const Case cases[] = {
      {"one core", 1, 16 * kGiB, k1080p, 100, {1, 1}},
      {"a one-frame job", 8, 16 * kGiB, k1080p, 1, {1, 1}},
      {"a two-frame job", 8, 16 * kGiB, k1080p, 2, {2, 2}},
      {"two cores", 2, 16 * kGiB, k1080p, 100, {2, 3}},
      // A quarter more frames than threads, rounded up: 5 + 2.
      {"five cores", 5, 16 * kGiB, k1080p, 100, {5, 7}},
      {"eight cores", 8, 16 * kGiB, k1080p, 100, {8, 10}},
      {"sixteen cores", 16, 16 * kGiB, k1080p, 100, {16, 20}},
      {"a short job", 16, 16 * kGiB, k1080p, 5, {5, 5}},
      {"two processor groups", 128, 64 * kGiB, k1080p, 1000, {128, 160}},
      {"more cores than threads pay", 512, 64 * kGiB, k1080p, 1000, {256, 320}},
      // Buffers take at most a quarter of the free memory: 512 MiB / 33 MB.
      {"32 cores, 2 GiB free, 2160p", 32, 2 * kGiB, k2160p, 1000, {16, 16}},
      {"32 cores, 16 GiB free, 2160p", 32, 16 * kGiB, k2160p, 1000, {32, 40}},
      {"2 cores, 512 MiB free, 2160p", 2, kGiB / 2, k2160p, 1000, {2, 3}},
      {"2 cores, 200 MiB free, 2160p", 2, 200u << 20, k2160p, 1000, {1, 1}},
      // Memory for exactly two frames in flight, and for one byte less.
      {"room for two frames", 8, 8 * k1080p, k1080p, 100, {2, 2}},
      {"room for not quite two frames", 8, 8 * k1080p - 1, k1080p, 100, {1, 1}},
      {"nothing known of the memory", 8, 0, k1080p, 100, {1, 1}},
      {"an empty frame", 8, 16 * kGiB, 0, 100, {1, 1}},
      {"a frame too large for one buffer", 8, 16 * kGiB, std::nullopt, 100, {1, 1}},
  };
  for (const Case& c : cases) {
    const FramePipelinePlan plan = PlanFramePipeline(c.cores, c.memory, c.frameBytes, c.frameCount);
    EXPECT_EQ(plan.encodingThreads, c.plan.encodingThreads) << c.machine;
    EXPECT_EQ(plan.framesInFlight, c.plan.framesInFlight) << c.machine;
  }
}

// What the pipeline asks the machine for: buffers first, then threads.
TEST(FramePipelinePlanTest, AsksForABufferAFrameInFlightAndAWorkerABuffer) {
  struct Case {
    const char* what;
    FramePipelinePlan plan;
    bool atOnce;  // the writer can save frames at once, and a frame fits a buffer
    int buffersAsked;
    int buffersHad;
    int workersAsked;
  };
  const Case cases[] = {
      {"everything", {8, 10}, true, 10, 10, 8},
      {"fewer buffers than threads", {8, 10}, true, 10, 5, 5},
      {"two buffers", {8, 10}, true, 10, 2, 2},
      {"a single buffer", {8, 10}, true, 10, 1, 0},
      {"no buffer", {8, 10}, true, 10, 0, 0},
      {"a writer that cannot save frames at once", {8, 10}, false, 1, 1, 0},
      {"a one-at-a-time plan", {1, 1}, true, 1, 1, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    EXPECT_EQ(FrameBuffersToAskFor(c.plan, c.atOnce), c.buffersAsked);
    EXPECT_EQ(WorkersToStart(c.plan, c.buffersHad), c.workersAsked);
  }
}

TEST(FramePipelinePlanTest, FramesGoAtOnceWithAWorkerAndTwoBuffers) {
  struct Case {
    const char* what;
    FramePipelinePlan plan;
    FramePipelineHad had;
    FramesRun frames;
    int slots;
  };
  const Case cases[] = {
      {"everything", {8, 10}, {10, 8}, FramesRun::atOnce, 10},
      {"fewer threads", {8, 10}, {10, 3}, FramesRun::atOnce, 10},
      {"a single worker", {8, 10}, {10, 1}, FramesRun::atOnce, 10},
      {"fewer buffers", {8, 10}, {4, 4}, FramesRun::atOnce, 4},
      {"two buffers", {2, 3}, {2, 2}, FramesRun::atOnce, 2},
      {"no worker", {8, 10}, {10, 0}, FramesRun::oneAtATime, 1},
      {"a single buffer", {8, 10}, {1, 0}, FramesRun::oneAtATime, 1},
      {"a worker but a single buffer", {8, 10}, {1, 1}, FramesRun::oneAtATime, 1},
      {"no buffer", {8, 10}, {0, 0}, FramesRun::oneAtATime, 1},
      {"a one-at-a-time plan", {1, 1}, {1, 0}, FramesRun::oneAtATime, 1},
      // Never more frames in flight than the plan holds in memory.
      {"more buffers than planned", {2, 3}, {5, 2}, FramesRun::atOnce, 3},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    const RunMode mode = ChooseRunMode(c.plan, c.had);
    EXPECT_EQ(mode.frames, c.frames);
    EXPECT_EQ(mode.slots, c.slots);
  }
}

}  // namespace
