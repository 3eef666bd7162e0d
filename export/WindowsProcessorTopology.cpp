// What Windows says of its processor groups, of the processors this
// process may use and of a job object it runs in, for PlaceWorkers.
#include <windows.h>

#include <algorithm>
#include <cstddef>
#include <vector>

#include "export/WorkerPlacement.h"

namespace {

// Every group's active processors, from the system's record of its groups;
// without it, the count of each group's active processors, which Windows
// numbers from 0.
std::vector<GroupProcessors> ActiveGroups() {
  std::vector<GroupProcessors> groups;
  DWORD length = 0;
  GetLogicalProcessorInformationEx(RelationGroup, nullptr, &length);
  std::vector<std::byte> record(length);
  auto* const info = reinterpret_cast<SYSTEM_LOGICAL_PROCESSOR_INFORMATION_EX*>(record.data());
  if (length >= sizeof(SYSTEM_LOGICAL_PROCESSOR_INFORMATION_EX) &&
      GetLogicalProcessorInformationEx(RelationGroup, info, &length) &&
      info->Relationship == RelationGroup) {
    const PROCESSOR_GROUP_INFO* const group = info->Group.GroupInfo;
    const std::size_t fit =
        (record.data() + record.size() - reinterpret_cast<const std::byte*>(group)) /
        sizeof(PROCESSOR_GROUP_INFO);
    const WORD count = static_cast<WORD>(std::min<std::size_t>(info->Group.ActiveGroupCount, fit));
    for (WORD i = 0; i < count; ++i) {
      groups.push_back({i, static_cast<std::uint64_t>(group[i].ActiveProcessorMask)});
    }
    return groups;
  }
  for (WORD i = 0; i < GetActiveProcessorGroupCount(); ++i) {
    const DWORD count = GetActiveProcessorCount(i);
    if (count == 0) continue;
    groups.push_back({i, count >= 64 ? ~std::uint64_t{0} : (std::uint64_t{1} << count) - 1});
  }
  return groups;
}

// The groups that the process's threads are in; when the system does not
// say, the group of this thread.
std::vector<std::uint16_t> ProcessGroups() {
  std::vector<USHORT> groups(64);
  USHORT count = static_cast<USHORT>(groups.size());
  BOOL read = GetProcessGroupAffinity(GetCurrentProcess(), &count, groups.data());
  if (!read && GetLastError() == ERROR_INSUFFICIENT_BUFFER && count > groups.size()) {
    groups.resize(count);
    read = GetProcessGroupAffinity(GetCurrentProcess(), &count, groups.data());
  }
  if (read && count > 0 && count <= groups.size()) {
    return std::vector<std::uint16_t>(groups.begin(), groups.begin() + count);
  }
  GROUP_AFFINITY thisThread{};
  if (GetThreadGroupAffinity(GetCurrentThread(), &thisThread)) return {thisThread.Group};
  return {};
}

// What a job object that the process runs in allows it: the groups, with
// the processors of each, that the job is given.
void ReadJobLimit(ProcessorTopology* topology) {
  BOOL inJob = FALSE;
  if (!IsProcessInJob(GetCurrentProcess(), nullptr, &inJob)) {
    topology->job = JobProcessorLimit::unknown;
    return;
  }
  if (!inJob) return;
  // Windows has at most 64 groups at present; a job of more is read as unknown.
  std::vector<GROUP_AFFINITY> groups(std::max<std::size_t>(topology->activeGroups.size(), 64));
  DWORD length = 0;
  if (!QueryInformationJobObject(nullptr, JobObjectGroupInformationEx, groups.data(),
                                 static_cast<DWORD>(groups.size() * sizeof(GROUP_AFFINITY)),
                                 &length)) {
    topology->job = JobProcessorLimit::unknown;
    return;
  }
  topology->job = JobProcessorLimit::groups;
  const std::size_t count = std::min<std::size_t>(length / sizeof(GROUP_AFFINITY), groups.size());
  for (std::size_t i = 0; i < count; ++i) {
    topology->jobGroups.push_back({groups[i].Group, static_cast<std::uint64_t>(groups[i].Mask)});
  }
}

}  // namespace

ProcessorTopology ReadProcessorTopology() {
  ProcessorTopology topology;
  topology.activeGroups = ActiveGroups();
  topology.processGroups = ProcessGroups();
  DWORD_PTR processMask = 0;
  DWORD_PTR systemMask = 0;
  if (GetProcessAffinityMask(GetCurrentProcess(), &processMask, &systemMask)) {
    topology.processMask = processMask;
    topology.systemMask = systemMask;
  }
  ReadJobLimit(&topology);
  return topology;
}
