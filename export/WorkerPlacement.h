// Which processors the export's workers run on. Windows counts processors
// in groups of up to 64, and on Windows 10 a new thread stays in the group
// of the thread that made it: a machine of 128 logical processors would
// run every worker on the 64 of one group. The workers are therefore
// dealt out over the groups the process may use, one at a time from each
// group in turn, and never more to a group than it has processors. What
// the process was given (an affinity mask, a job object's groups) it
// keeps to. The system's answers are read by the thread seam; what they
// mean is decided here, portably.
//
// A worker is given the processors of its group, not one of them: only the
// group, which Windows 10 does not choose for it, is decided here. Within
// the group the scheduler still moves a worker off a processor that the
// host's threads, an interrupt or core parking want, where a worker held to
// one processor would wait. Windows 11 spreads a process's threads over
// the groups by itself; a thread given its group there keeps to it and
// takes it for its primary group, so both systems lay the workers out the
// same way, one for each processor.
#pragma once

#include <cstdint>
#include <vector>

// Processors of one group, as Windows' GROUP_AFFINITY names them: bit i is
// the group's processor i.
struct GroupProcessors {
  std::uint16_t group = 0;
  std::uint64_t mask = 0;
  bool operator==(const GroupProcessors&) const = default;
};

// What a job object the process runs in says of the processors.
enum class JobProcessorLimit {
  none,     // no job, or a job that keeps no processors from the process
  groups,   // `jobGroups` below: the groups, and the processors in each, that the job allows
  unknown,  // a job whose limits could not be read
};

// What the system says of its processors and of those the process may use.
struct ProcessorTopology {
  // Every group's active processors. A parked processor is active: parking
  // only steers the scheduler away from it while the load is light, and it
  // runs threads again as soon as they are many.
  std::vector<GroupProcessors> activeGroups;
  // The groups that the process's threads are in now.
  std::vector<std::uint16_t> processGroups;
  // The process's affinity mask and its group's active processors, as
  // GetProcessAffinityMask gives them: both 0 when the process's threads
  // are in several groups.
  std::uint64_t processMask = 0;
  std::uint64_t systemMask = 0;
  JobProcessorLimit job = JobProcessorLimit::none;
  std::vector<GroupProcessors> jobGroups;
};

struct WorkerPlacement {
  int workerCount = 1;  // the processors that the process may use, at least 1
  // Worker i runs on placements[i] (for i beyond them, on placements[i %
  // size]). Empty: every worker runs where the system starts it, in the
  // one group it may use.
  std::vector<GroupProcessors> placements;
};

// The workers of an export on `topology`: as many as the process may use
// processors, and dealt out over the groups when it may use several.
WorkerPlacement PlaceWorkers(const ProcessorTopology& topology);

// What the system says of its processors and of those this process may
// use. The Windows build reads Windows' processor groups, affinity masks
// and job object; natively, one group of the cores the standard library
// counts. Our host reads it too, to place its own threads as the plug-in
// places its workers.
ProcessorTopology ReadProcessorTopology();

// Where worker `worker` runs: null when `placement` is null or places
// nobody, so that the thread stays where the system starts it.
const GroupProcessors* ProcessorsOfWorker(const WorkerPlacement* placement, int worker);
