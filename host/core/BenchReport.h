// What bench measured, for the user (prose) and for scripts (JSON), both
// made from this one record: the same export of the demo clip, with its
// frames preloaded, once on one core and once on every core the process may
// use, and the machine it ran on.
#pragma once

#include <cstdint>
#include <optional>
#include <string>

struct BenchRun {
  int cores = 0;
  int frames = 0;                       // frames the plug-in fetched
  double seconds = 0;                   // wall clock in its output entry point
  std::uint64_t memoryGrowthBytes = 0;  // how far the peak working set rose during it
};

struct BenchReport {
  std::u16string plugin;                      // the plug-in's information text
  std::u16string processor;                   // its name as Windows or the processor gives it
  std::u16string windowsVersion;              // major.minor.build, as RtlGetVersion gives it
  std::optional<std::u16string> wineVersion;  // when Wine stands in for Windows
  int width = 0;
  int height = 0;
  int frames = 0;  // in each export
  BenchRun oneCore;
  BenchRun allCores;
  bool sameFiles = false;  // both runs wrote the same files, byte for byte
};

// Frames per second of a run; none without frames or time.
std::optional<double> FramesPerSecond(const BenchRun& run);

// All cores' rate over one core's; none when either has none.
std::optional<double> SpeedUp(const BenchReport& report);

// The report printed at the end, each line ending in a newline.
std::u16string FormatBenchProse(const BenchReport& report);

// The same as one JSON object in UTF-8, ending in a newline.
std::string FormatBenchJson(const BenchReport& report);
