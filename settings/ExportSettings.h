// The two settings that shape an export. They live only in the loaded
// library: initialised data, back to their defaults at every load.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string_view>

#include "naming/FileNamingTexts.h"

struct ExportSettings {
  // Turns the frame index into the number text put before the extension.
  char16_t numberFormat[kNumberFormatCapacity];
  // Nonzero: R, G and B are divided by A before quantising.
  std::int32_t divideRgbByAlpha;
};

// Changed only by OK in the settings dialog; read by the export for every
// frame and by the settings text.
extern ExportSettings exportSettings;

// The number format of `settings` as it stands now: the text up to its
// zero, within the buffer even if no zero were there.
std::u16string_view NumberFormatOf(const ExportSettings& settings);

// The same of `exportSettings`.
std::u16string_view CurrentNumberFormat();
