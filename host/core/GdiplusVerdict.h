// What bench learns from GDI+ itself, apart from the plug-in: its PNG
// encoder saving the same frame into memory one save at a time on one
// thread, once on each of N threads at once, and once in each of N
// processes at once, N the processors the process may use. Read together
// they say whether GDI+ saves frames side by side on this machine, and so
// how fast the plug-in can be here; made into prose for the user and JSON
// for scripts from this one record.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

// How long each of the three measurements saves, at least one save each.
inline constexpr double kGdiplusSecondsEach = 1.0;

// N threads saving at least this share of N times one thread's rate save
// side by side; under kOneAtATimeBelow times one thread's rate, they save
// one at a time. Side by side is judged first, so that on two processors
// 1.2 to 1.3 times counts as side by side.
inline constexpr double kSideBySideShareOfWorkers = 0.6;
inline constexpr double kOneAtATimeBelow = 1.3;

// One worker's count: the saves it finished and the wall clock from its
// start to the end of its last save.
struct GdiplusWorkerTally {
  int saves = 0;
  double seconds = 0;
};

// Workers that saved at once, all together.
struct GdiplusSaveRun {
  int workers = 0;
  int saves = 0;       // of all of them
  double seconds = 0;  // the longest of their times
  // Each worker's saves over its own time, added up; none without a save.
  std::optional<double> savesPerSecond;
};

// The workers' tallies as one run. Each worker saves until its time is up
// and then finishes the save it is in, so the workers end up to a save
// apart: their saves over the longest time would count the others' idle
// ends, while each one's own rate counts only its saves, waits for a lock
// included. The rate is therefore the sum of their own rates.
GdiplusSaveRun CombinedRun(const std::vector<GdiplusWorkerTally>& tallies);

struct GdiplusProbe {
  int frame = 0;               // the demo clip's frame that was saved
  int processors = 0;          // N: the processors the process may use
  std::uint64_t pngBytes = 0;  // what one save of it writes
  GdiplusSaveRun oneThread;
  GdiplusSaveRun allThreads;    // one save on each of N threads at once
  GdiplusSaveRun allProcesses;  // one save in each of N processes at once
};

// N threads' (or N processes') rate over one thread's; none when a rate is
// missing.
std::optional<double> ThreadsSpeedUp(const GdiplusProbe& probe);
std::optional<double> ProcessesSpeedUp(const GdiplusProbe& probe);

enum class GdiplusVerdict {
  notMeasured,     // a rate is missing
  oneProcessor,    // N is 1: nothing here can save side by side
  sideBySide,      // threads >= 0.6 x N times one thread
  inBetween,       // between the two
  oneAtATime,      // threads and processes under 1.3 times: the machine goes no faster
  lockPerProcess,  // threads under 1.3 times, processes not: GDI+ holds a lock per process
};

GdiplusVerdict JudgeGdiplus(const GdiplusProbe& probe);

// The verdict's fixed token for scripts ("side_by_side") and its sentence
// for people.
std::string_view GdiplusVerdictToken(GdiplusVerdict verdict);
std::u16string GdiplusVerdictText(const GdiplusProbe& probe);

// How much of what GDI+ allows here the plug-in reaches: its own speed-up
// on every core over GDI+'s on N threads; none without both.
std::optional<double> PluginShareOfGdiplus(std::optional<double> pluginSpeedUp,
                                           const GdiplusProbe& probe);

// The GDI+ lines of bench's report, each ending in a newline; the plug-in's
// speed-up and its peak memory growth on every core are read against them.
std::u16string FormatGdiplusProse(const GdiplusProbe& probe, std::optional<double> pluginSpeedUp,
                                  std::uint64_t pluginMemoryGrowthBytes);

// The same as a JSON object nested at `depth`.
std::string FormatGdiplusJson(const GdiplusProbe& probe, std::optional<double> pluginSpeedUp,
                              int depth);
