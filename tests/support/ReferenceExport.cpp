#include "tests/support/ReferenceExport.h"

#include <cstdint>

#include "encode/FrameWriter.h"
#include "naming/FramePathOfFrame.h"
#include "naming/SavePathParts.h"
#include "settings/ExportSettings.h"
#include "tests/support/SavePngFrameWith.h"

namespace {

bool WriteFrames(FrameWriter* writer, const ExportJob& job, SavePathParts* parts) {
  for (int i = 0; i < job.frameCount; ++i) {
    job.reportProgress(i, job.frameCount);
    if (job.isAborted()) return true;
    const auto* const pixels = static_cast<const std::uint16_t*>(job.getFrame(i, kFrameFormatHf64));
    if (pixels == nullptr ||
        ComposePathOfFrame(parts, NumberFormatOf(*job.settings), i) != FrameNameReason::named) {
      return false;
    }
    if (WriteOneFrame(writer, pixels, parts->path, job.settings->divideRgbByAlpha != 0) !=
        FrameSaveResult::saved) {
      return false;
    }
  }
  return true;
}

}  // namespace

bool ReferenceExport(const ExportJob& job, const FrameWriterPlatform& platform) {
  if (job.frameCount <= 0) return true;
  SavePathParts parts;
  if (SplitSavePath(job.savePath, &parts) != FrameNameReason::named ||
      NumberFormatRefusal(parts, NumberFormatOf(*job.settings)) != FrameNameReason::named) {
    return false;
  }
  FrameWriter writer;
  OpenFrameWriter(&writer, platform, job.width, job.height);
  const bool written = WriteFrames(&writer, job, &parts);
  CloseFrameWriter(&writer);
  return written;
}
