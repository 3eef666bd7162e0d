#include "export/OutputSequence.h"

#include <cstdint>

#include "encode/SavePngFrame.h"
#include "encode/SavePngFrameWith.h"
#include "export/FrameNumberFormat.h"
#include "export/FramePathOfIndex.h"
#include "export/FramePipeline.h"
#include "export/SavePathParts.h"
#include "settings/ExportSettings.h"

namespace {

// One frame after another, each written whole by SavePngFrame before the
// next is fetched.
bool WriteFramesOneByOne(const OutputJob* job, SavePathParts* parts) {
  const int frameCount = job->frameCount;
  for (int i = 0; i < frameCount; ++i) {
    job->reportProgress(i, frameCount);
    if (job->isAborted()) {
      return true;
    }
    const void* const pixels = job->getFrame(i, kFrameFormatHf64);
    if (pixels == nullptr) {
      return false;
    }
    // Both settings are read anew for every frame.
    if (!ComposePathOfFrame(parts, i)) {
      return false;
    }
    if (SavePngFrame(static_cast<const std::uint16_t*>(pixels), job->width, job->height,
                     parts->path, exportSettings.divideRgbByAlpha) != FrameSaveResult::saved) {
      return false;
    }
  }
  return true;
}

}  // namespace

// Returns false when the job was refused or a frame failed, true when it ran
// to its end or the user aborted. The first failed frame ends the export: on
// a full disk or a missing folder every later frame would fail as well,
// after the host had rendered each one for nothing.
bool OutputSequenceOn(const OutputJob* job, const ExportMachine& machine) {
  if (job->frameCount <= 0) {
    return true;  // nothing to do, whatever the path and the format
  }

  SavePathParts parts;
  if (!SplitSavePath(job->savePath, &parts) || !IsUsableNumberFormat(CurrentNumberFormat())) {
    return false;
  }

  // A frame with no pixels, or too many for one buffer, has no bytes here:
  // the one-frame-at-a-time export then ends the job as it always has.
  std::size_t frameBytes = 0;
  if (job->width > 0 && job->height > 0) {
    ArgbFrameByteCount(job->width, job->height, &frameBytes);
  }
  const FramePipelinePlan plan = PlanFramePipeline(
      machine.coreCount, machine.availableMemoryBytes, frameBytes, job->frameCount);
  if (plan.encodingThreads >= 2) {
    switch (RunFramePipeline(job, &parts, machine, plan, frameBytes)) {
      case FramePipelineOutcome::finished: return true;
      case FramePipelineOutcome::frameFailed: return false;
      case FramePipelineOutcome::notStarted: break;
    }
  }
  return WriteFramesOneByOne(job, &parts);
}
