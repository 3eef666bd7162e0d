// The whole export over an encoder that lets one save run at a time, as a
// GDI+ that locks its encoder for the whole of each save would: on every
// machine size it must still write what the reference export writes, hold
// no more frame buffers than its plan, and let its threads sleep while the
// encoder is busy.
#include <gtest/gtest.h>

#include <chrono>
#include <cstdint>

#include "tests/support/CountedWorkerThreads.h"
#include "tests/support/ExportRun.h"
#include "tests/support/FakeFrameWriter.h"

namespace {

// Enough frames for 256 cores' plan of 320 frames in flight, saves short
// enough for a fast test and long enough that a thread polling for its
// next step would take the lock many times during each.
constexpr int kFrames = 400;
constexpr std::chrono::microseconds kSaveTime{100};

TEST(OneSaveAtATimeTest, ExportWritesTheReferenceFilesWithPlannedBuffersAndSleepingThreads) {
  struct Case {
    int cores;
    int workers;  // the saves the export lets run at once
    // Frame buffers at most: one a worker and a quarter of the workers more,
    // rounded up, so that a worker that finishes finds a frame waiting; one
    // alone, when frames go one at a time.
    int buffers;
  };
  const Case cases[] = {{1, 0, 1}, {2, 2, 3}, {16, 16, 20}, {256, 256, 320}};
  ExportScenario scenario;
  scenario.frameCount = kFrames;
  scenario.arrange = [] {
    fakeWriter.faults.savesOneAtATime = true;
    fakeWriter.faults.saveTime = kSaveTime;
  };
  const ExportRun reference = RunReferenceExport(scenario);
  ASSERT_TRUE(reference.result);
  ASSERT_EQ(reference.files.size(), std::size_t{kFrames});
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << c.cores << " cores");
    ResetMonitorCounts();
    const ExportRun run = RunExportOn(c.cores, scenario, CountedWorkerThreads());
    const MonitorCounts counts = MonitorCountsSoFar();
    EXPECT_TRUE(run.result);
    EXPECT_EQ(run.files, reference.files);
    EXPECT_EQ(run.hostCalls, reference.hostCalls);
    EXPECT_EQ(run.leftovers, "");
    EXPECT_EQ(run.peakSavesRunning, 1) << "the encoder let saves overlap";
    EXPECT_LE(run.peakBuffers, c.buffers);
    // A thread takes the lock only to take or finish a step (about six a
    // frame: its slot, its conversion and its band, its submission, the end
    // of its save and of its move), and once as a worker starts: one that
    // polled while the encoder is busy would take it far more often.
    EXPECT_LE(counts.lockTakings, 8 * kFrames + c.workers + 2);
    // Every finished step wakes every waiting thread, about five a frame,
    // and a thread wakes only when woken: at most six wake-ups a frame for
    // each of the workers and the host's thread.
    EXPECT_LE(counts.wakeAlls, 6 * kFrames);
    EXPECT_LE(counts.wakeUps, std::int64_t{6} * kFrames * (c.workers + 1));
  }
}

}  // namespace
