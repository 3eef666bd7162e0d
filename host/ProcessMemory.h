// The host process's memory as Windows reports it (Windows only).
#pragma once

#include <cstdint>

// Physical memory free now, as GlobalMemoryStatusEx reports it; 0 if unknown.
std::uint64_t FreePhysicalMemory();
