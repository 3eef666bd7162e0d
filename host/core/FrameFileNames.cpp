#include "host/core/FrameFileNames.h"

#include <algorithm>
#include <memory>
#include <set>

#include "naming/FileNamingTexts.h"
#include "naming/FrameNumberFormat.h"
#include "naming/SavePathParts.h"

namespace {

bool IsDecimal(std::u16string_view text) {
  if (!text.empty() && text.front() == u'-') text.remove_prefix(1);
  if (text.empty()) return false;
  for (const char16_t c : text)
    if (c < u'0' || c > u'9') return false;
  return true;
}

}  // namespace

std::unique_ptr<SavePathParts> SplitSavePathOnHeap(const std::u16string& savePath) {
  auto parts = std::make_unique<SavePathParts>();
  if (SplitSavePath(savePath.c_str(), parts.get()) != FrameNameReason::named) return nullptr;
  return parts;
}

std::optional<std::u16string> FrameFileNameOf(SavePathParts* parts,
                                              std::u16string_view numberFormat, int index) {
  char16_t numberText[kFileNamePartCapacity];
  if (FormatFrameNumber(numberFormat, index, numberText, kFileNamePartCapacity) !=
          FrameNumberResult::formatted ||
      !ComposeFramePath(parts, numberText))
    return std::nullopt;
  return std::u16string(parts->path + parts->fileNameStart);
}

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

std::optional<bool> DivideRgbByAlphaOfSettingsText(std::u16string_view text) {
  if (!NumberFormatOfSettingsText(text)) return std::nullopt;
  std::u16string_view number =
      text.substr(text.rfind(kSettingsTextDivideLabel) + kSettingsTextDivideLabel.size());
  if (number.front() == u'-') number.remove_prefix(1);
  return number.find_first_not_of(u'0') != std::u16string_view::npos;
}

std::u16string NumberFormatOfExport(const std::optional<std::u16string>& settingsText,
                                    const std::optional<std::u16string>& numberFormatGiven) {
  if (settingsText)
    if (std::optional<std::u16string> shown = NumberFormatOfSettingsText(*settingsText))
      return *shown;
  return numberFormatGiven.value_or(std::u16string(kDefaultNumberFormat));
}

OutputFilePattern OutputFilePatternFor(const std::u16string& savePath) {
  OutputFilePattern pattern;
  const std::unique_ptr<SavePathParts> parts = SplitSavePathOnHeap(savePath);
  if (!parts) return pattern;
  pattern.splits = true;
  pattern.directory.assign(parts->path, parts->fileNameStart);
  pattern.baseName = parts->baseName;
  pattern.extension = parts->extension;
  return pattern;
}

bool MatchesOutputFilePattern(const OutputFilePattern& pattern, const std::u16string& fileName) {
  if (!pattern.splits) return false;
  if (fileName.size() < pattern.baseName.size() + pattern.extension.size()) return false;
  return fileName.compare(0, pattern.baseName.size(), pattern.baseName) == 0 &&
         fileName.compare(fileName.size() - pattern.extension.size(), pattern.extension.size(),
                          pattern.extension) == 0;
}

std::vector<std::u16string> FrameFileNames(const std::u16string& savePath,
                                           std::u16string_view numberFormat,
                                           std::vector<int> frameIndexes) {
  std::vector<std::u16string> names;
  const std::unique_ptr<SavePathParts> parts = SplitSavePathOnHeap(savePath);
  if (!parts) return names;
  std::sort(frameIndexes.begin(), frameIndexes.end());
  std::set<std::u16string> named;
  for (const int index : frameIndexes) {
    std::optional<std::u16string> name = FrameFileNameOf(parts.get(), numberFormat, index);
    if (name && named.insert(*name).second) names.push_back(std::move(*name));
  }
  return names;
}

int CountFramesWithWrittenFiles(const std::u16string& savePath, std::u16string_view numberFormat,
                                const std::vector<int>& frameIndexes,
                                const std::vector<std::u16string>& writtenNames) {
  const std::unique_ptr<SavePathParts> parts = SplitSavePathOnHeap(savePath);
  if (!parts) return 0;
  const std::set<std::u16string> written(writtenNames.begin(), writtenNames.end());
  int count = 0;
  for (const int index : frameIndexes) {
    const std::optional<std::u16string> name = FrameFileNameOf(parts.get(), numberFormat, index);
    if (name && written.contains(*name)) ++count;
  }
  return count;
}

std::vector<std::u16string> WrittenFrameFiles(const std::vector<std::u16string>& frameFileNames,
                                              const FileSnapshot& before,
                                              const FileSnapshot& after) {
  std::vector<std::u16string> written;
  for (const std::u16string& name : frameFileNames) {
    const auto now = after.find(name);
    if (now == after.end()) continue;
    const auto earlier = before.find(name);
    if (earlier == before.end() || earlier->second != now->second) written.push_back(name);
  }
  return written;
}
