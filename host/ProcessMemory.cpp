#include "host/ProcessMemory.h"

#include <windows.h>
// psapi.h needs what windows.h declares.
#include <psapi.h>

ProcessMemoryCounters QueryProcessMemory() {
  PROCESS_MEMORY_COUNTERS counters{};
  counters.cb = sizeof counters;
  if (!GetProcessMemoryInfo(GetCurrentProcess(), &counters, sizeof counters)) return {};
  return {counters.WorkingSetSize, counters.PeakWorkingSetSize, counters.PagefileUsage,
          counters.PeakPagefileUsage};
}

bool PagefilePeakIsCurrentUsage() {
  // Wine 8 fills both from the process's anonymous resident memory and swap
  // as Linux counts them now; Linux keeps no peak of those. Wine's ntdll
  // names itself with this export, which Windows' does not have.
  const HMODULE ntdll = GetModuleHandleW(L"ntdll.dll");
  return ntdll && GetProcAddress(ntdll, "wine_get_version");
}

std::uint64_t FreePhysicalMemory() {
  MEMORYSTATUSEX status{};
  status.dwLength = sizeof status;
  return GlobalMemoryStatusEx(&status) ? status.ullAvailPhys : 0;
}
