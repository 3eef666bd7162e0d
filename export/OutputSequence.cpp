#include "export/OutputSequence.h"

#include <cstdint>
#include <string_view>

#include "encode/SavePngFrame.h"
#include "export/FrameNumberFormat.h"
#include "export/SavePathParts.h"
#include "settings/BoundedText.h"
#include "settings/ExportSettings.h"

namespace {

std::u16string_view CurrentNumberFormat() {
  return {exportSettings.numberFormat,
          BoundedLength(exportSettings.numberFormat, kNumberFormatCapacity - 1)};
}

}  // namespace

// Returns false when the job was refused or a frame failed, true when it ran
// to its end or the user aborted. The first failed frame ends the export: on
// a full disk or a missing folder every later frame would fail as well,
// after the host had rendered each one for nothing.
bool OutputSequence(const OutputJob* job) {
  const int width = job->width;
  const int height = job->height;
  const int frameCount = job->frameCount;
  const HostText* const savePath = job->savePath;
  if (frameCount <= 0) {
    return true;  // nothing to do, whatever the path and the format
  }

  SavePathParts parts;
  if (!SplitSavePath(savePath, &parts) || !IsUsableNumberFormat(CurrentNumberFormat())) {
    return false;
  }

  char16_t numberText[kFileNamePartCapacity];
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
    if (FormatFrameNumber(CurrentNumberFormat(), i, numberText, kFileNamePartCapacity) !=
            FrameNumberResult::formatted ||
        !ComposeFramePath(&parts, numberText)) {
      return false;
    }
    if (SavePngFrame(static_cast<const std::uint16_t*>(pixels), width, height, parts.path,
                     exportSettings.divideRgbByAlpha) != FrameSaveResult::saved) {
      return false;
    }
  }
  return true;
}
