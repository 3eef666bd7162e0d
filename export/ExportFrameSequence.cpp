#include "export/ExportFrameSequence.h"

#include <cstddef>
#include <cstdint>
#include <optional>

#include "encode/FrameWriter.h"
#include "export/FramePipeline.h"
#include "naming/BoundedText.h"
#include "naming/FramePathOfFrame.h"
#include "naming/SavePathParts.h"
#include "settings/ExportSettings.h"

namespace {

// The bytes of one ARGB frame of the job, none when too many for one buffer.
std::optional<std::size_t> ArgbFrameBytes(int width, int height) {
  std::size_t bytes = 0;
  if (!ArgbFrameByteCount(width, height, &bytes)) return std::nullopt;
  return bytes;
}

}  // namespace

ExportOutcome ExportFrameSequence(const ExportJob& job, const ExportMachine& machine) {
  const int frameCount = job.frameCount;
  if (frameCount <= 0) return {};  // nothing to do, whatever the path and the format

  SavePathParts parts;
  // Refused before any frame is asked for.
  if (const FrameNameReason refusal =
          SplitSavePathForFrames(job.savePath, NumberFormatOf(*job.settings), &parts);
      refusal != FrameNameReason::named) {
    return FailedExport(std::nullopt, {.reason = refusal});
  }

  const std::optional<std::size_t> frameBytes = ArgbFrameBytes(job.width, job.height);
  const FramePipelinePlan plan =
      PlanFramePipeline(machine.coreCount, machine.availableMemoryBytes, frameBytes, frameCount);
  FramePipeline pipeline;
  if (!OpenFramePipeline(&pipeline, machine, plan, job.width, job.height, frameBytes)) {
    return FailedExport(std::nullopt, {.reason = PipelineNotStarted{}});
  }

  // The one frame loop. The host's callbacks come in its order, on this
  // thread; the pixels are converted before the host is called again,
  // since they are valid only until then; both settings are read anew for
  // every frame.
  bool aborted = false;
  for (int i = 0; i < frameCount; ++i) {
    FrameSlot* const slot = TakeFreeSlot(&pipeline);
    if (slot == nullptr) break;  // a frame failed
    job.reportProgress(i, frameCount);
    if (job.isAborted()) {
      aborted = true;
      break;
    }
    const void* const pixels = job.getFrame(i, kFrameFormatHf64);
    if (pixels == nullptr) {
      FailFrameBeforeSubmitting(&pipeline, i, {.reason = FrameNotDelivered{}});
      break;
    }
    const FrameNameReason named = ComposePathOfFrame(&parts, NumberFormatOf(*job.settings), i);
    if (named != FrameNameReason::named) {
      FailFrameBeforeSubmitting(&pipeline, i, {.reason = named});
      break;
    }
    if (slot->buffer != nullptr) {
      ConvertIntoSlot(&pipeline, i, slot, static_cast<const std::uint16_t*>(pixels), job.width,
                      job.height, job.settings->divideRgbByAlpha != 0);
    }
    BoundedCopy(slot->framePath, kSavePathCapacity, parts.path);
    SubmitFrame(&pipeline, i, slot);
  }
  // A frame that failed before the user cancelled fails the export, as it
  // would have one frame at a time.
  ExportOutcome outcome = CloseFramePipeline(&pipeline);
  if (aborted && outcome.end == ExportEnd::succeeded) outcome.end = ExportEnd::aborted;
  return outcome;
}
