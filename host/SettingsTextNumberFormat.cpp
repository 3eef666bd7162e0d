#include "host/SettingsTextNumberFormat.h"

#include "settings/FileNamingTexts.h"

namespace {

bool IsDecimal(std::u16string_view text) {
  if (!text.empty() && text.front() == u'-') text.remove_prefix(1);
  if (text.empty()) return false;
  for (const char16_t c : text)
    if (c < u'0' || c > u'9') return false;
  return true;
}

}  // namespace

std::optional<std::u16string> NumberFormatOfSettingsText(std::u16string_view text) {
  if (text.substr(0, kSettingsTextFormatLabel.size()) != kSettingsTextFormatLabel)
    return std::nullopt;
  const std::size_t divide = text.rfind(kSettingsTextDivideLabel);
  if (divide == std::u16string_view::npos || divide < kSettingsTextFormatLabel.size())
    return std::nullopt;
  if (!IsDecimal(text.substr(divide + kSettingsTextDivideLabel.size()))) return std::nullopt;
  return std::u16string(
      text.substr(kSettingsTextFormatLabel.size(), divide - kSettingsTextFormatLabel.size()));
}

std::u16string NumberFormatOfExport(const std::optional<std::u16string>& settingsText,
                                    const std::optional<std::u16string>& numberFormatGiven) {
  if (settingsText)
    if (std::optional<std::u16string> shown = NumberFormatOfSettingsText(*settingsText))
      return *shown;
  return numberFormatGiven.value_or(std::u16string(kDefaultNumberFormat));
}
