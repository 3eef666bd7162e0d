// The output entry point on Windows: the export given GDI+, Windows'
// threads, and what the system says of the cores and the memory this
// process may use.
#include "plugin/OutputSequence.h"

#include <windows.h>

#include <algorithm>
#include <cstdint>
#include <string>
#include <type_traits>

#include "encode/GdiplusFrameWriter.h"
#include "export/ExportFrameSequence.h"
#include "export/WorkerThreads.h"
#include "naming/PathForm.h"
#include "naming/WindowsFullPath.h"
#include "plugin/ReadOutputJob.h"
#include "settings/ExportSettings.h"

namespace {

// Physical memory free now, within what may still be committed: frames in
// flight must neither push the machine into paging nor fail to commit.
std::uint64_t AvailableMemoryBytes() {
  MEMORYSTATUSEX status{};
  status.dwLength = sizeof(status);
  if (!GlobalMemoryStatusEx(&status)) return 0;
  return std::min(status.ullAvailPhys, status.ullAvailPageFile);
}

// The save path made full against the current folder as the export
// starts, since the host may change that folder meanwhile; a full path
// stays exactly as the host gave it.
std::u16string FullSavePath(const char16_t* savePath) {
  if (!DependsOnCurrentFolder(savePath)) return savePath;
  return WindowsFullPath(savePath).value_or(savePath);
}

// The export with everything it needs, all of it gone again by the time
// this returns.
ExportOutcome RunExport(const OutputJob* job) {
  ExportJob exportJob = ReadOutputJob(job, &exportSettings);
  const std::u16string savePath = FullSavePath(exportJob.savePath);
  exportJob.savePath = savePath.c_str();
  // A worker for every processor the process may use, dealt out over the
  // processor groups when it may use several.
  const WorkerPlacement placement = PlaceWorkers(ReadProcessorTopology());
  WorkerThreads threads = PlatformWorkerThreads();
  threads.placement = &placement;
  const ExportMachine machine = {
      .writer = &GdiplusFrameWriterPlatform(),
      .threads = &threads,
      .coreCount = placement.workerCount,
      .availableMemoryBytes = AvailableMemoryBytes(),
  };
  return ExportFrameSequence(exportJob, machine);
}

// Nothing runs between the last error and the return: no destructor, which
// could free memory and change the last error as it does.
static_assert(std::is_trivially_destructible_v<ExportOutcome>);

}  // namespace

bool OutputSequence(const OutputJob* job) {
  const ExportOutcome outcome = RunExport(job);
  if (outcome.end != ExportEnd::failed) return true;
  SetLastError(SystemErrorOfExport(outcome));
  return false;
}
