#include "settings/ExportSettings.h"

#include "settings/BoundedText.h"

// Constant-initialised, so the defaults are part of the library image and no
// code runs at load to set them.
constinit ExportSettings exportSettings = {u"_%05d", 1};

std::u16string_view CurrentNumberFormat() {
  return {exportSettings.numberFormat,
          BoundedLength(exportSettings.numberFormat, kNumberFormatCapacity - 1)};
}
