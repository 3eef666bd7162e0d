// The process's memory around an export, for the summary: what was in use
// right before the plug-in's output entry point was called and how far the
// peaks rose beyond it while it ran, so that the plug-in's own peak can be
// told apart from the host's (the preloaded frames above all).
#pragma once

#include <cstdint>
#include <string>

// Bytes, as GetProcessMemoryInfo gives them.
struct ProcessMemoryCounters {
  std::uint64_t workingSet = 0;
  std::uint64_t peakWorkingSet = 0;
  std::uint64_t pagefileUsage = 0;
  std::uint64_t peakPagefileUsage = 0;
};

struct ExportMemory {
  ProcessMemoryCounters before;  // right before the output entry point
  ProcessMemoryCounters after;   // right after it returned
  std::uint64_t preloadedBytes = 0;
  // Wine gives the pagefile usage at the time of asking as its peak: after
  // the export, that says nothing about the export's peak.
  bool pagefilePeakIsCurrent = false;
};

struct PeakGrowth {
  std::uint64_t bytes = 0;
  // False when the peak was already set before the export and not passed
  // during it: the export's own peak is then unknown, and bytes is only the
  // most it can have been.
  bool exact = true;
};

// How far the peak rose during the export beyond inUseBefore, the usage
// right before it.
PeakGrowth GrowthDuringExport(std::uint64_t inUseBefore, std::uint64_t peakBefore,
                              std::uint64_t peakAfter);

// The summary's memory lines, each ending in a newline.
std::u16string ExportMemoryReport(const ExportMemory& memory);
