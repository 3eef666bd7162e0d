// The host process's memory as Windows reports it (Windows only).
#pragma once

#include <cstdint>

#include "host/ExportMemory.h"

// GetProcessMemoryInfo's counters for this process; zeros if it fails.
ProcessMemoryCounters QueryProcessMemory();

// Whether the pagefile peak is only the current usage (so under Wine).
bool PagefilePeakIsCurrentUsage();

// Physical memory free now, as GlobalMemoryStatusEx reports it; 0 if unknown.
std::uint64_t FreePhysicalMemory();
