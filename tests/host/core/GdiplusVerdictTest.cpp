#include "host/core/GdiplusVerdict.h"

#include <gtest/gtest.h>

#include <string>

#include "host/core/MessageText.h"

namespace {

// `workers` that saved `saves` in one second each.
GdiplusSaveRun RunOf(int workers, int saves) { return {workers, saves, 1.0, double(saves)}; }

// One thread saves 10 a second; threads and processes as many times that.
GdiplusProbe ProbeOf(int processors, double threadsSpeedUp, double processesSpeedUp) {
  GdiplusProbe probe;
  probe.frame = 60;
  probe.processors = processors;
  probe.pngBytes = 2 * 1024 * 1024;
  probe.oneThread = RunOf(1, 10);
  probe.allThreads = {processors, 0, 1.0, threadsSpeedUp * 10};
  probe.allProcesses = {processors, 0, 1.0, processesSpeedUp * 10};
  return probe;
}

TEST(GdiplusVerdict, FixedThresholdsAroundTheRatesOfThreadsAndProcesses) {
  struct Case {
    int processors;
    double threads;
    double processes;
    GdiplusVerdict verdict;
  };
  const Case cases[] = {
      // Side by side from 0.6 x N times one thread: 9.6 on 16.
      {16, 9.6, 9.6, GdiplusVerdict::sideBySide},
      {16, 9.599, 15.0, GdiplusVerdict::inBetween},
      {16, 15.9, 1.0, GdiplusVerdict::sideBySide},
      // One at a time under 1.3 times.
      {16, 1.3, 1.0, GdiplusVerdict::inBetween},
      {16, 1.299, 1.0, GdiplusVerdict::oneAtATime},
      {16, 1.299, 1.299, GdiplusVerdict::oneAtATime},
      // Processes that scale where threads do not: a lock in each process.
      {16, 1.0, 1.3, GdiplusVerdict::lockPerProcess},
      {16, 0.9, 14.0, GdiplusVerdict::lockPerProcess},
      // On two processors side by side starts at 1.2, before one at a time ends.
      {2, 1.2, 1.0, GdiplusVerdict::sideBySide},
      {2, 1.199, 1.0, GdiplusVerdict::oneAtATime},
      {2, 1.199, 1.9, GdiplusVerdict::lockPerProcess},
      {3, 1.799, 1.0, GdiplusVerdict::inBetween},
      // One processor: nothing can be side by side, whatever the figures.
      {1, 1.0, 1.0, GdiplusVerdict::oneProcessor},
      {1, 0.7, 0.7, GdiplusVerdict::oneProcessor},
  };
  for (const Case& c : cases) {
    const GdiplusProbe probe = ProbeOf(c.processors, c.threads, c.processes);
    EXPECT_EQ(JudgeGdiplus(probe), c.verdict)
        << c.processors << " processors, threads " << c.threads << ", processes " << c.processes;
  }
}

TEST(GdiplusVerdict, ARunWithoutSavesOrTimeIsNotMeasured) {
  for (const GdiplusSaveRun run : {CombinedRun({{0, 1.0}}), CombinedRun({{5, 0.0}, {0, 1.0}})}) {
    GdiplusProbe threadsMissing = ProbeOf(16, 16, 16);
    threadsMissing.allThreads = run;
    GdiplusProbe oneMissing = ProbeOf(16, 16, 16);
    oneMissing.oneThread = run;
    GdiplusProbe processesMissing = ProbeOf(16, 16, 16);
    processesMissing.allProcesses = run;
    for (const GdiplusProbe& probe : {threadsMissing, oneMissing, processesMissing})
      EXPECT_EQ(JudgeGdiplus(probe), GdiplusVerdict::notMeasured);
    // The share reads the plug-in against threads alone.
    EXPECT_EQ(PluginShareOfGdiplus(8.0, threadsMissing), std::nullopt);
    EXPECT_EQ(PluginShareOfGdiplus(8.0, oneMissing), std::nullopt);
    EXPECT_DOUBLE_EQ(*PluginShareOfGdiplus(8.0, processesMissing), 0.5);
  }
}

TEST(GdiplusVerdict, WorkersTogetherSaveAtTheSumOfTheirOwnRates) {
  // Ten saves of 0.1 s each on each of three threads side by side, ending a
  // save apart: three times one thread's rate, not 30 saves over the
  // longest time.
  const GdiplusSaveRun sideBySide = CombinedRun({{10, 1.0}, {11, 1.1}, {12, 1.2}});
  EXPECT_EQ(sideBySide.workers, 3);
  EXPECT_EQ(sideBySide.saves, 33);
  EXPECT_DOUBLE_EQ(sideBySide.seconds, 1.2);
  EXPECT_DOUBLE_EQ(*sideBySide.savesPerSecond, 30.0);
  // Behind one lock each waits for the others: their rates add up to one
  // thread's.
  const GdiplusSaveRun behindALock = CombinedRun({{4, 1.2}, {4, 1.3}, {4, 1.4}});
  EXPECT_NEAR(*behindALock.savesPerSecond, 4 / 1.2 + 4 / 1.3 + 4 / 1.4, 1e-12);
  // A worker without a save adds nothing; none at all gives no rate.
  EXPECT_DOUBLE_EQ(*CombinedRun({{10, 1.0}, {0, 1.0}}).savesPerSecond, 10.0);
  EXPECT_EQ(CombinedRun({}).savesPerSecond, std::nullopt);
}

TEST(GdiplusVerdict, TheReportReadsThePluginAgainstWhatGdiplusAllows) {
  GdiplusProbe probe = ProbeOf(8, 6.0, 6.2);
  probe.allThreads = RunOf(8, 60);
  probe.allProcesses = RunOf(8, 62);
  EXPECT_DOUBLE_EQ(*PluginShareOfGdiplus(5.58, probe), 0.93);
  EXPECT_EQ(Utf8(FormatGdiplusProse(probe, 5.58, 160 * 1024 * 1024)),
            "GDI+ alone: its PNG encoder saving frame 60 into memory (2.0 MiB as PNG), for 1.0 s "
            "each\n"
            "1 thread:   10.00 saves/s (10 saves within 1.000 s)\n"
            "8 threads:  60.00 saves/s (60 saves within 1.000 s; 6.00 times one thread, 0.75 per "
            "thread)\n"
            "8 processes: 62.00 saves/s (62 saves within 1.000 s; 6.20 times one thread, 0.78 per "
            "process)\n"
            "GDI+:       side by side: 8 threads save 6.00 times as fast as one (side by side "
            "from 4.80), so GDI+ lets the plug-in's 8 workers encode at once\n"
            "Plug-in:    reaches 0.93 of what GDI+ allows here (its speed-up 5.58 over GDI+'s "
            "6.00 on 8 threads), with a peak memory growth of 160.0 MiB\n");
  EXPECT_EQ(FormatGdiplusJson(probe, 5.58, 0),
            "{\n"
            "  \"frame\": 60,\n"
            "  \"processors\": 8,\n"
            "  \"png_bytes\": 2097152,\n"
            "  \"run_seconds\": 1.000000,\n"
            "  \"one_thread\": {\n"
            "    \"workers\": 1,\n"
            "    \"saves\": 10,\n"
            "    \"seconds\": 1.000000,\n"
            "    \"saves_per_second\": 10.000000\n"
            "  },\n"
            "  \"all_threads\": {\n"
            "    \"workers\": 8,\n"
            "    \"saves\": 60,\n"
            "    \"seconds\": 1.000000,\n"
            "    \"saves_per_second\": 60.000000\n"
            "  },\n"
            "  \"all_processes\": {\n"
            "    \"workers\": 8,\n"
            "    \"saves\": 62,\n"
            "    \"seconds\": 1.000000,\n"
            "    \"saves_per_second\": 62.000000\n"
            "  },\n"
            "  \"threads_speed_up\": 6.000000,\n"
            "  \"processes_speed_up\": 6.200000,\n"
            "  \"verdict\": \"side_by_side\",\n"
            "  \"verdict_text\": \"side by side: 8 threads save 6.00 times as fast as one (side "
            "by side from 4.80), so GDI+ lets the plug-in's 8 workers encode at once\",\n"
            "  \"plugin_share\": 0.930000\n"
            "}");
  // Without the plug-in's speed-up there is no share to tell.
  EXPECT_EQ(Utf8(FormatGdiplusProse(probe, std::nullopt, 0)).find("Plug-in:"), std::string::npos);
  EXPECT_NE(FormatGdiplusJson(probe, std::nullopt, 0).find("\"plugin_share\": null\n"),
            std::string::npos);
}

TEST(GdiplusVerdict, ALockPerProcessSaysThatThePluginCannotBeFasterThanOneCore) {
  const GdiplusProbe probe = ProbeOf(16, 1.05, 12.0);
  EXPECT_EQ(GdiplusVerdictToken(JudgeGdiplus(probe)), "lock_per_process");
  const std::string text = Utf8(GdiplusVerdictText(probe));
  EXPECT_NE(text.find("GDI+ holds a lock per process"), std::string::npos) << text;
  EXPECT_NE(text.find("cannot be faster than one core"), std::string::npos) << text;
  EXPECT_NE(text.find("16 processes save 12.00 times"), std::string::npos) << text;
  // Neither scaling is the machine's doing, not GDI+'s lock.
  const std::string machine = Utf8(GdiplusVerdictText(ProbeOf(16, 1.05, 1.1)));
  EXPECT_EQ(machine.find("lock per process"), std::string::npos) << machine;
  EXPECT_NE(machine.find("says nothing of a lock in GDI+"), std::string::npos) << machine;
}

}  // namespace
