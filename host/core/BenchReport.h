// What bench measured, for the user (prose) and for scripts (JSON), both
// made from this one record: the same export of the demo clip, with its
// frames preloaded, once on one core and once on every core the process may
// use, and the machine it ran on.
#pragma once

#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>

#include "host/core/GdiplusVerdict.h"
#include "host/core/Interruption.h"
#include "host/core/PreloadedFrames.h"
#include "host/core/SummaryIdentity.h"

// bench's phases, in the order it runs them: their names are what
// --abort-after takes, what the usage lists and what the JSON's
// "interrupted_in" says. A new phase is a new enumerator and a new row.
enum class BenchPhase { preload, oneCore, allCores, gdiplus };
struct BenchPhaseRow {
  BenchPhase phase;
  std::u16string_view name;  // "one-core"
};
std::span<const BenchPhaseRow> BenchPhases();
std::u16string_view BenchPhaseName(BenchPhase phase);
std::optional<BenchPhase> FindBenchPhase(std::u16string_view name);
// Every name, comma-separated, for the usage and the message that refuses
// an unknown one.
std::u16string BenchPhaseNames();

struct BenchRun {
  int cores = 0;
  int frames = 0;                       // frames the plug-in fetched
  double seconds = 0;                   // wall clock in its output entry point
  std::uint64_t memoryGrowthBytes = 0;  // how far the peak working set rose during it
};

struct BenchReport {
  SummaryIdentity identity;
  std::u16string processor;  // its name as Windows or the processor gives it
  int width = 0;
  int height = 0;
  int frames = 0;  // in each export
  // A run that did not end, or did not start, has none: no figure stands
  // for what did not run.
  std::optional<BenchRun> oneCore;
  std::optional<BenchRun> allCores;
  std::optional<PreloadFigures> preload;  // once the frames are in memory
  std::optional<bool> sameFiles;          // both runs wrote the same files, byte for byte
  std::optional<GdiplusProbe> gdiplus;    // GDI+'s own saves, once they were measured
  std::optional<Interruption> interrupted;
  int exitStatus = 0;  // only the JSON has it
};

// Frames per second of a run; none without frames or time.
std::optional<double> FramesPerSecond(const BenchRun& run);

// All cores' rate over one core's; none when either has none or did not run.
std::optional<double> SpeedUp(const BenchReport& report);

// All cores' speed-up shared out among them; none without a speed-up.
std::optional<double> SpeedUpPerCore(const BenchReport& report);

// Why the speed-up says less than it seems to, for the prose and the JSON:
// with fewer frames than cores, some cores had no frame to encode. None when
// there is no such reason.
struct SpeedUpCaveat {
  std::string_view token;  // "fewer_frames_than_cores"
  std::u16string text;
};
std::optional<SpeedUpCaveat> SpeedUpCaveatOf(const BenchReport& report);

// The report printed at the end, each line ending in a newline.
std::u16string FormatBenchProse(const BenchReport& report);

// The same as one JSON object in UTF-8, ending in a newline.
std::string FormatBenchJson(const BenchReport& report);
