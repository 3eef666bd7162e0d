/*
 * Judges whether GDI+ can encode PNGs in parallel, from the save rates of one thread, many threads
 * and many processes. CombinedRun folds the tallies of a run's workers into one rate, and the
 * speed-up functions divide such rates by that of one thread. JudgeGdiplus turns the speed-ups
 * into a verdict, which the prose and JSON reports both call for, so the two agree. A rate that
 * could not be measured stays an empty optional all the way through, shown as "-" in prose and
 * null in JSON.
 */
#include "host/core/GdiplusVerdict.h"

#include <algorithm>

#include "host/core/JsonText.h"
#include "host/core/MessageText.h"

namespace {

// Empty when either run has no rate. CombinedRun sets a rate only when it is above zero, so runs
// made there never cause a division by zero.
std::optional<double> SpeedUpOver(const GdiplusSaveRun& run, const GdiplusSaveRun& oneThread) {
  const std::optional<double> rate = run.savesPerSecond;
  const std::optional<double> one = oneThread.savesPerSecond;
  if (!rate || !one) return std::nullopt;
  return *rate / *one;
}

// "1 process", "2 processes": CountText adds only an s.
std::u16string ProcessCountText(int count) {
  return DecimalText(count) + (count == 1 ? u" process" : u" processes");
}

// Leaves its bracket open so that SpeedUpLine can add the speed-up inside it; whoever calls this
// has to write the closing bracket.
std::u16string RateText(const GdiplusSaveRun& run) {
  const std::optional<double> rate = run.savesPerSecond;
  return (rate ? FixedText(*rate, 2) : std::u16string(u"-")) + u" saves/s (" +
         CountText(run.saves, u"save") + u" within " + FixedText(run.seconds, 3) + u" s";
}

// For 8 workers at 12 saves/s against 2 saves/s for one thread, the line adds "6.00 times one
// thread, 0.75 per thread". Without both rates it closes the bracket after the plain figures.
std::u16string SpeedUpLine(const GdiplusSaveRun& run, const GdiplusSaveRun& oneThread,
                           std::u16string_view noun, const std::u16string& workers) {
  std::u16string line = ReportLabel(workers) + RateText(run);
  if (const std::optional<double> speedUp = SpeedUpOver(run, oneThread))
    line += u"; " + FixedText(*speedUp, 2) + u" times one thread, " +
            FixedText(*speedUp / run.workers, 2) + u" per " + std::u16string(noun);
  return line + u")\n";
}

std::string JsonRun(const GdiplusSaveRun& run, int depth) {
  JsonObject object(depth);
  object.Add("workers", JsonNumber(run.workers));
  object.Add("saves", JsonNumber(run.saves));
  object.Add("seconds", JsonNumber(run.seconds));
  const std::optional<double> rate = run.savesPerSecond;
  // Written as a bare null, so a reader can tell a run without a rate from one with a rate of 0.
  object.Add("saves_per_second", rate ? JsonNumber(*rate) : "null");
  return object.Close();
}

std::string JsonOptional(std::optional<double> value) {
  return value ? JsonNumber(*value) : "null";
}

}  // namespace

// Adds up the workers' own rates and does not divide all saves by the longest time, so a worker
// that stopped early is not counted as idle afterwards. Ten saves in 2 s and six in 3 s give 5 + 2
// = 7 saves/s, where 16 saves over 3 s would give about 5.33. The run's seconds is still the
// longest, here 3.
GdiplusSaveRun CombinedRun(const std::vector<GdiplusWorkerTally>& tallies) {
  GdiplusSaveRun run;
  run.workers = static_cast<int>(tallies.size());
  double rate = 0;
  for (const GdiplusWorkerTally& tally : tallies) {
    run.saves += tally.saves;
    run.seconds = std::max(run.seconds, tally.seconds);
    // A worker that saved nothing or has no time adds no rate, which also avoids dividing by zero;
    // its saves and seconds are still taken in above.
    if (tally.saves > 0 && tally.seconds > 0) rate += tally.saves / tally.seconds;
  }
  // Stays unset when no worker had a rate, which later makes the verdict notMeasured.
  if (rate > 0) run.savesPerSecond = rate;
  return run;
}

std::optional<double> ThreadsSpeedUp(const GdiplusProbe& probe) {
  return SpeedUpOver(probe.allThreads, probe.oneThread);
}

std::optional<double> ProcessesSpeedUp(const GdiplusProbe& probe) {
  return SpeedUpOver(probe.allProcesses, probe.oneThread);
}

// The tests depend on their order. Missing figures come first, since the later tests read both
// speed-ups, and then the single processor, for which a comparison means nothing. The thread
// speed-up is held against a bar that grows with the processors and then against a fixed one.
// Should the growing bar lie at or below the fixed one, inBetween cannot occur.
GdiplusVerdict JudgeGdiplus(const GdiplusProbe& probe) {
  const std::optional<double> threads = ThreadsSpeedUp(probe);
  const std::optional<double> processes = ProcessesSpeedUp(probe);
  if (!threads || !processes) return GdiplusVerdict::notMeasured;
  if (probe.processors <= 1) return GdiplusVerdict::oneProcessor;
  if (*threads >= kSideBySideShareOfWorkers * probe.processors) return GdiplusVerdict::sideBySide;
  if (*threads >= kOneAtATimeBelow) return GdiplusVerdict::inBetween;
  // Reached only when threads gain too little. If processes do gain, the machine has room to spare
  // and the limit lies within one process; if they do not, the machine itself may be the limit, so
  // no lock is claimed.
  return *processes >= kOneAtATimeBelow ? GdiplusVerdict::lockPerProcess
                                        : GdiplusVerdict::oneAtATime;
}

// The switch has no default, so a compiler that warns about unhandled enum values can point out a
// verdict added without a token. The return below it answers for a value outside the enum.
std::string_view GdiplusVerdictToken(GdiplusVerdict verdict) {
  switch (verdict) {
    case GdiplusVerdict::notMeasured: return "not_measured";
    case GdiplusVerdict::oneProcessor: return "one_processor";
    case GdiplusVerdict::sideBySide: return "side_by_side";
    case GdiplusVerdict::inBetween: return "in_between";
    case GdiplusVerdict::oneAtATime: return "one_at_a_time";
    case GdiplusVerdict::lockPerProcess: return "lock_per_process";
  }
  return "not_measured";
}

std::u16string GdiplusVerdictText(const GdiplusProbe& probe) {
  const int n = probe.processors;
  // The 0 that stands in for a missing speed-up is never shown: JudgeGdiplus gives notMeasured
  // when either is missing, and that text holds no figures.
  const std::u16string threads = FixedText(ThreadsSpeedUp(probe).value_or(0), 2);
  const std::u16string processes = FixedText(ProcessesSpeedUp(probe).value_or(0), 2);
  const std::u16string nThreads = CountText(n, u"thread");
  switch (JudgeGdiplus(probe)) {
    case GdiplusVerdict::notMeasured: return u"not measured: a run finished no save";
    case GdiplusVerdict::oneProcessor:
      return u"one processor: nothing here can save side by side, and the plug-in writes one "
             u"frame at a time";
    case GdiplusVerdict::sideBySide:
      return u"side by side: " + nThreads + u" save " + threads +
             u" times as fast as one (side by side from " +
             FixedText(kSideBySideShareOfWorkers * n, 2) + u"), so GDI+ lets the plug-in's " +
             CountText(n, u"worker") + u" encode at once";
    case GdiplusVerdict::inBetween:
      return u"in between: " + nThreads + u" save " + threads +
             u" times as fast as one, more than one at a time but less than side by side (" +
             FixedText(kSideBySideShareOfWorkers * n, 2) + u")";
    case GdiplusVerdict::oneAtATime:
      return u"one frame at a time: " + nThreads + u" save " + threads +
             u" times as fast as one, " + ProcessCountText(n) + u" " + processes +
             u" times; the machine itself goes no faster here (a busy machine, or too little "
             u"memory bandwidth), which says nothing of a lock in GDI+";
    case GdiplusVerdict::lockPerProcess:
      return u"one frame at a time in a process: " + nThreads + u" save " + threads +
             u" times as fast as one, while " + ProcessCountText(n) + u" save " + processes +
             u" times as fast: GDI+ holds a lock per process, and the plug-in cannot be faster "
             u"than one core here";
  }
  return u"";
}

// Compares the plug-in's speed-up with what GDI+ reaches with threads: 3 against 6 gives 0.5. It
// is not capped, so it goes above 1 when the plug-in gains more than the probe did.
std::optional<double> PluginShareOfGdiplus(std::optional<double> pluginSpeedUp,
                                           const GdiplusProbe& probe) {
  const std::optional<double> threads = ThreadsSpeedUp(probe);
  if (!pluginSpeedUp || !threads || *threads <= 0) return std::nullopt;
  return *pluginSpeedUp / *threads;
}

// The one-thread line is built without SpeedUpLine, because it is the run the others are measured
// against and would only report 1.00; it therefore closes RateText's bracket itself.
std::u16string FormatGdiplusProse(const GdiplusProbe& probe, std::optional<double> pluginSpeedUp,
                                  std::uint64_t pluginMemoryGrowthBytes) {
  std::u16string text = ReportLabel(u"GDI+ alone") + u"its PNG encoder saving frame " +
                        DecimalText(probe.frame) + u" into memory (" +
                        ByteSizeText(probe.pngBytes) + u" as PNG), for " +
                        FixedText(kGdiplusSecondsEach, 1) + u" s each\n";
  text += ReportLabel(u"1 thread") + RateText(probe.oneThread) + u")\n";
  text += SpeedUpLine(probe.allThreads, probe.oneThread, u"thread",
                      CountText(probe.allThreads.workers, u"thread"));
  text += SpeedUpLine(probe.allProcesses, probe.oneThread, u"process",
                      ProcessCountText(probe.allProcesses.workers));
  text += ReportLabel(u"GDI+") + GdiplusVerdictText(probe) + u"\n";
  // A share exists only when both speed-ups do, so the two dereferences inside need no test of
  // their own. Without it the whole line is left out, memory growth included.
  if (const std::optional<double> share = PluginShareOfGdiplus(pluginSpeedUp, probe))
    text += ReportLabel(u"Plug-in") + u"reaches " + FixedText(*share, 2) +
            u" of what GDI+ allows here (its speed-up " + FixedText(*pluginSpeedUp, 2) +
            u" over GDI+'s " + FixedText(*ThreadsSpeedUp(probe), 2) + u" on " +
            CountText(probe.allThreads.workers, u"thread") + u"), with a peak memory growth of " +
            MebibyteText(pluginMemoryGrowthBytes) + u"\n";
  return text;
}

// The keys are always written, with null for a figure that is missing, so scripts find the same
// fields after a failed measurement. The nested runs get depth + 1 because they sit one level
// further in.
std::string FormatGdiplusJson(const GdiplusProbe& probe, std::optional<double> pluginSpeedUp,
                              int depth) {
  JsonObject object(depth);
  object.Add("frame", JsonNumber(probe.frame));
  object.Add("processors", JsonNumber(probe.processors));
  object.Add("png_bytes", JsonNumber(probe.pngBytes));
  object.Add("run_seconds", JsonNumber(kGdiplusSecondsEach));
  object.Add("one_thread", JsonRun(probe.oneThread, depth + 1));
  object.Add("all_threads", JsonRun(probe.allThreads, depth + 1));
  object.Add("all_processes", JsonRun(probe.allProcesses, depth + 1));
  object.Add("threads_speed_up", JsonOptional(ThreadsSpeedUp(probe)));
  object.Add("processes_speed_up", JsonOptional(ProcessesSpeedUp(probe)));
  object.Add("verdict", JsonToken(GdiplusVerdictToken(JudgeGdiplus(probe))));
  object.Add("verdict_text", JsonString(GdiplusVerdictText(probe)));
  object.Add("plugin_share", JsonOptional(PluginShareOfGdiplus(pluginSpeedUp, probe)));
  return object.Close();
}
