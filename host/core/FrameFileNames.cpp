#include "host/core/FrameFileNames.h"

#include <algorithm>
#include <memory>
#include <set>

#include "naming/FileNamingTexts.h"
#include "naming/FramePathOfFrame.h"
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

std::u16string FramePathOf(const std::u16string& savePath, std::u16string_view numberFormat,
                           int index) {
  if (index < 0) return {};
  const std::unique_ptr<SavePathParts> parts = SplitSavePathOnHeap(savePath);
  if (!parts || ComposePathOfFrame(parts.get(), numberFormat, index) != FrameNameReason::named)
    return {};
  return parts->path;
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
    if (ComposePathOfFrame(parts.get(), numberFormat, index) != FrameNameReason::named) continue;
    std::u16string name(parts->path + parts->fileNameStart);
    if (named.insert(name).second) names.push_back(std::move(name));
  }
  return names;
}

namespace {

enum class FileAtName { none, stale, written, byAnotherProgram };

}  // namespace

FrameFileCounts CountFrameFiles(const std::u16string& savePath, std::u16string_view numberFormat,
                                int frameCount, const std::vector<bool>& handedOut,
                                const FileSnapshot& before, const FileSnapshot& after,
                                const CallWindow& window,
                                const std::function<bool(const std::u16string&)>& isOwnFile) {
  FrameFileCounts counts;
  const std::unique_ptr<SavePathParts> parts = SplitSavePathOnHeap(savePath);
  if (!parts) {
    if (frameCount > 0) counts.firstFrameWithoutFile = 0;
    return counts;
  }
  // Frames that share one name share its file: whether any of them was
  // handed out decides for all, so the names are looked at once every
  // frame is known.
  struct Name {
    bool handedOut = false;
    FileAtName file = FileAtName::none;
  };
  std::map<std::u16string, Name> names;
  std::vector<const std::u16string*> nameOfFrame(static_cast<std::size_t>(std::max(frameCount, 0)));
  std::vector<const std::u16string*> inFrameOrder;
  for (int frame = 0; frame < frameCount; ++frame) {
    if (ComposePathOfFrame(parts.get(), numberFormat, frame) != FrameNameReason::named) continue;
    const auto [entry, isNew] =
        names.try_emplace(std::u16string(parts->path + parts->fileNameStart));
    const std::size_t index = static_cast<std::size_t>(frame);
    entry->second.handedOut |= index < handedOut.size() && handedOut[index];
    nameOfFrame[index] = &entry->first;
    if (isNew) inFrameOrder.push_back(&entry->first);
  }
  for (auto& [name, state] : names) {
    const auto now = after.find(name);
    if (now == after.end()) continue;
    const std::uint64_t time = now->second;
    bool changed = false;
    if (window.start) {
      changed = time >= *window.start;
    } else {
      const auto earlier = before.find(name);
      changed = earlier == before.end() || earlier->second != time;
    }
    if (!changed) state.file = FileAtName::stale;
    else if (window.end && time > *window.end) state.file = FileAtName::byAnotherProgram;
    else if (!state.handedOut || (isOwnFile && !isOwnFile(name)))
      state.file = FileAtName::byAnotherProgram;
    else state.file = FileAtName::written;
  }
  for (const std::u16string* name : inFrameOrder) {
    const FileAtName file = names[*name].file;
    if (file == FileAtName::written) counts.written.push_back(*name);
    if (file == FileAtName::byAnotherProgram) counts.byAnotherProgram.push_back(*name);
  }
  for (int frame = 0; frame < frameCount; ++frame) {
    const std::size_t index = static_cast<std::size_t>(frame);
    const bool written =
        nameOfFrame[index] && names[*nameOfFrame[index]].file == FileAtName::written;
    if (written && index < handedOut.size() && handedOut[index]) ++counts.framesWritten;
    if (!written && counts.firstFrameWithoutFile < 0) counts.firstFrameWithoutFile = frame;
  }
  return counts;
}
