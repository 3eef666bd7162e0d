// The whole export, on all of the machine's cores, over the tests' fake
// frame writer whose saves take a fixed time: with an encoder that saves
// side by side and with one that lets one save run at a time, as a GDI+
// that locks its encoder for each save would. Each run reports frames per
// second, the most frame buffers live at once against the most saves
// running, and the wake-ups of the export's threads a frame; the save time
// and the frame size are in its label and its counters. The runs with two
// buffers show what fetching less far ahead would give over each encoder.
//   build/native-bench/bench/export_encoder_bench
#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <cstdint>
#include <string>
#include <thread>

#include "tests/support/CountedWorkerThreads.h"
#include "tests/support/ExportRun.h"
#include "tests/support/FakeFrameWriter.h"

namespace {

// A small frame and saves long enough that the encoder, not the fake
// host's making of frames or their conversion, sets the pace with every
// core saving.
constexpr int kWidth = 320;
constexpr int kHeight = 180;
constexpr int kFrames = 64;
constexpr std::chrono::milliseconds kSaveTime{10};

struct Encoder {
  bool savesOneAtATime;
  int buffersAllowed;  // 0: as many as the export asks for
};

void RunExport(benchmark::State& state, Encoder encoder) {
  const int cores = static_cast<int>(std::max(1u, std::thread::hardware_concurrency()));
  ExportScenario scenario;
  scenario.width = kWidth;
  scenario.height = kHeight;
  scenario.frameCount = kFrames;
  scenario.arrange = [encoder] {
    fakeWriter.faults.saveTime = kSaveTime;
    fakeWriter.faults.savesOneAtATime = encoder.savesOneAtATime;
    if (encoder.buffersAllowed > 0) fakeWriter.faults.buffersAllowed = encoder.buffersAllowed;
  };
  ExportRun run;
  MonitorCounts counts;
  for (auto _ : state) {
    ResetMonitorCounts();
    run = RunExportOn(cores, scenario, CountedWorkerThreads());
    counts = MonitorCountsSoFar();
    if (!run.result || run.files.size() != std::size_t{kFrames} || !run.leftovers.empty()) {
      state.SkipWithError("the export did not write every frame");
      return;
    }
  }
  state.counters["fps"] = benchmark::Counter(static_cast<double>(state.iterations()) * kFrames,
                                             benchmark::Counter::kIsRate);
  state.counters["cores"] = cores;
  state.counters["peak_buffers"] = run.peakBuffers;
  state.counters["peak_saves"] = run.peakSavesRunning;
  state.counters["wakeups_per_frame"] = static_cast<double>(counts.wakeUps) / kFrames;
  state.SetLabel(std::to_string(kWidth) + "x" + std::to_string(kHeight) + " frames, saves of " +
                 std::to_string(kSaveTime.count()) + " ms");
  state.counters["save_ms"] = static_cast<double>(kSaveTime.count());
  state.counters["width"] = kWidth;
  state.counters["height"] = kHeight;
}

// Wall-clock time, in repetitions: one export of the one-at-a-time runs
// takes most of a second, and the machine may be shared.
void Timed(benchmark::internal::Benchmark* benchmark) {
  benchmark->Unit(benchmark::kMillisecond)->UseRealTime()->Repetitions(5);
}

}  // namespace

BENCHMARK_CAPTURE(RunExport, side_by_side, Encoder{false, 0})->Apply(Timed);
BENCHMARK_CAPTURE(RunExport, one_at_a_time, Encoder{true, 0})->Apply(Timed);
BENCHMARK_CAPTURE(RunExport, side_by_side_2_buffers, Encoder{false, 2})->Apply(Timed);
BENCHMARK_CAPTURE(RunExport, one_at_a_time_2_buffers, Encoder{true, 2})->Apply(Timed);

BENCHMARK_MAIN();
