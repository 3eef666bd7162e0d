/*
 * Reads the number format and the divide choice from the settings text separately, and gives an
 * English line only when both are found.
 */
#include "host/core/SettingsReading.h"

#include "host/core/FrameFileNames.h"

std::optional<std::u16string> SettingsTextInEnglish(std::u16string_view settingsText) {
  const std::optional<std::u16string> numberFormat = NumberFormatOfSettingsText(settingsText);
  const std::optional<bool> divide = DivideRgbByAlphaOfSettingsText(settingsText);
  if (!numberFormat || !divide) return std::nullopt;
  return u"number format \"" + *numberFormat + u"\", divide RGB by A: " +
         (*divide ? u"on" : u"off");
}
