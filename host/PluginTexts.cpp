#include "host/PluginTexts.h"

namespace {

constexpr std::size_t kMaxTextLength = 4096;
constexpr int kMaxFilterPairs = 64;

std::u16string BoundedText(const HostText* text, std::size_t& length) {
  length = 0;
  if (!text) return u"(none)";
  while (length < kMaxTextLength && text[length]) ++length;
  return std::u16string(text, length);
}

}  // namespace

std::u16string PluginText(const HostText* text) {
  std::size_t length;
  return BoundedText(text, length);
}

std::u16string FileFilterLines(const HostText* list) {
  if (!list) return u"(none)\n";
  std::u16string lines;
  const HostText* item = list;
  for (int pair = 0; pair < kMaxFilterPairs && *item; ++pair) {
    std::size_t length;
    const std::u16string description = BoundedText(item, length);
    item += length + 1;
    const std::u16string pattern = BoundedText(item, length);
    item += length + 1;
    lines += (pair ? u"               " : u"") + description + u"  ->  " +
             (pattern.empty() ? u"(no pattern)" : pattern) + u"\n";
    if (pattern.empty()) break;
  }
  return lines.empty() ? u"(empty)\n" : lines;
}

std::optional<std::u16string> SettingsTextOf(const LoadedPlugin& plugin) {
  if (!plugin.table->configTextEntry) return std::nullopt;
  return PluginText(plugin.table->configTextEntry());
}

std::u16string SettingsTextShown(const LoadedPlugin& plugin) {
  return SettingsTextOf(plugin).value_or(u"(the plug-in gives no settings text)");
}
