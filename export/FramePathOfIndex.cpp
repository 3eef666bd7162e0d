#include "export/FramePathOfIndex.h"

#include "export/FrameNumberFormat.h"
#include "settings/BoundedText.h"
#include "settings/ExportSettings.h"

std::u16string_view CurrentNumberFormat() {
  return {exportSettings.numberFormat,
          BoundedLength(exportSettings.numberFormat, kNumberFormatCapacity - 1)};
}

bool ComposePathOfFrame(SavePathParts* parts, int frameIndex) {
  char16_t numberText[kFileNamePartCapacity];
  return FormatFrameNumber(CurrentNumberFormat(), frameIndex, numberText,
                           kFileNamePartCapacity) == FrameNumberResult::formatted &&
         ComposeFramePath(parts, numberText);
}
