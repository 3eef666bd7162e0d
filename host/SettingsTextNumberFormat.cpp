#include "host/SettingsTextNumberFormat.h"

#include "host/FrameFileNames.h"

namespace {

constexpr std::u16string_view kFormatLabel = u"連番追加書式: ";
constexpr std::u16string_view kDivideLabel = u", RGBをAで割る: ";

bool IsDecimal(std::u16string_view text) {
  if (!text.empty() && text.front() == u'-') text.remove_prefix(1);
  if (text.empty()) return false;
  for (const char16_t c : text)
    if (c < u'0' || c > u'9') return false;
  return true;
}

}  // namespace

std::optional<std::u16string> NumberFormatOfSettingsText(std::u16string_view text) {
  if (text.substr(0, kFormatLabel.size()) != kFormatLabel) return std::nullopt;
  const std::size_t divide = text.rfind(kDivideLabel);
  if (divide == std::u16string_view::npos || divide < kFormatLabel.size()) return std::nullopt;
  if (!IsDecimal(text.substr(divide + kDivideLabel.size()))) return std::nullopt;
  return std::u16string(text.substr(kFormatLabel.size(), divide - kFormatLabel.size()));
}

std::u16string NumberFormatOfExport(const std::optional<std::u16string>& settingsText,
                                    const std::optional<std::u16string>& numberFormatGiven) {
  if (settingsText)
    if (std::optional<std::u16string> shown = NumberFormatOfSettingsText(*settingsText))
      return *shown;
  return numberFormatGiven.value_or(std::u16string(kDefaultNumberFormat));
}
