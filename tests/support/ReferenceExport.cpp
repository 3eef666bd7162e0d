#include "tests/support/ReferenceExport.h"

#include <cstdint>

#include "encode/FrameWriter.h"
#include "naming/FramePathOfFrame.h"
#include "naming/SavePathParts.h"
#include "settings/ExportSettings.h"
#include "tests/support/SavePngFrameWith.h"

namespace {

ExportOutcome WriteFrames(FrameWriter* writer, const ExportJob& job, SavePathParts* parts) {
  for (int i = 0; i < job.frameCount; ++i) {
    job.reportProgress(i, job.frameCount);
    if (job.isAborted()) return AbortedExport();
    const auto* const pixels = static_cast<const std::uint16_t*>(job.getFrame(i, kFrameFormatHf64));
    if (pixels == nullptr) return FailedExport(i, {.reason = FrameNotDelivered{}});
    const FrameNameReason named = ComposePathOfFrame(parts, NumberFormatOf(*job.settings), i);
    if (named != FrameNameReason::named) return FailedExport(i, {.reason = named});
    const FrameSaveOutcome written =
        WriteOneFrame(writer, pixels, parts->path, job.settings->divideRgbByAlpha != 0);
    if (written.result != FrameSaveResult::saved) {
      return FailedExport(i, FailureOfFrameSave(written));
    }
  }
  return {};
}

}  // namespace

ExportOutcome ReferenceExport(const ExportJob& job, const FrameWriterPlatform& platform) {
  if (job.frameCount <= 0) return {};
  SavePathParts parts;
  const FrameNameReason refusal =
      SplitSavePathForFrames(job.savePath, NumberFormatOf(*job.settings), &parts);
  if (refusal != FrameNameReason::named) return FailedExport(std::nullopt, {.reason = refusal});
  FrameWriter writer;
  OpenFrameWriter(&writer, platform, job.width, job.height);
  const ExportOutcome outcome = WriteFrames(&writer, job, &parts);
  CloseFrameWriter(&writer);
  return outcome;
}
