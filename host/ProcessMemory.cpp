#include "host/ProcessMemory.h"

#include <windows.h>

std::uint64_t FreePhysicalMemory() {
  MEMORYSTATUSEX status{};
  status.dwLength = sizeof status;
  return GlobalMemoryStatusEx(&status) ? status.ullAvailPhys : 0;
}
