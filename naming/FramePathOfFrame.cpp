#include "naming/FramePathOfFrame.h"

#include <cstddef>

#include "naming/FileNameStart.h"
#include "naming/FrameNumberFormat.h"
#include "naming/WindowsDeviceName.h"

namespace {

bool IsCharacterAllowedInNames(char16_t c) {
  if (c >= 0x0001 && c <= 0x001F) return false;
  return std::u16string_view(u":*?\"<>|").find(c) == std::u16string_view::npos;
}

bool IsSeparator(char16_t c) { return c == u'\\' || c == u'/'; }

// The frame's file name as the three parts that make it, read as one text
// without being copied.
struct FileNameParts {
  std::u16string_view baseName;
  std::u16string_view numberText;
  std::u16string_view extension;

  std::size_t size() const { return baseName.size() + numberText.size() + extension.size(); }
  char16_t operator[](std::size_t i) const {
    if (i < baseName.size()) return baseName[i];
    i -= baseName.size();
    if (i < numberText.size()) return numberText[i];
    return extension[i - numberText.size()];
  }
};

bool IsDotsOnlyComponent(const FileNameParts& name, std::size_t begin, std::size_t end) {
  const std::size_t length = end - begin;
  if (length != 1 && length != 2) return false;
  for (std::size_t i = begin; i < end; ++i) {
    if (name[i] != u'.') return false;
  }
  return true;
}

// A part of the path between separators that the number text made: one
// that holds any of its characters, or is bounded by a separator of its.
// The save path's own parts keep their rules.
bool MakesDotComponent(const FileNameParts& name) {
  const std::size_t textBegin = name.baseName.size();
  const std::size_t textEnd = textBegin + name.numberText.size();
  if (textBegin == textEnd) return false;
  const std::size_t size = name.size();
  std::size_t begin = 0;
  for (std::size_t end = 0; end <= size; ++end) {
    if (end < size && !IsSeparator(name[end])) continue;
    // The component is [begin, end), with its separators at begin - 1 and end.
    const std::size_t reachBegin = begin == 0 ? 0 : begin - 1;
    const std::size_t reachEnd = end < size ? end + 1 : end;
    const bool textIsInIt = reachBegin < textEnd && textBegin < reachEnd;
    if (textIsInIt && IsDotsOnlyComponent(name, begin, end)) return true;
    begin = end + 1;
  }
  return false;
}

// The reasons that the number text alone gives, before any path is made.
FrameNameReason NumberTextRefusal(const SavePathParts& parts, std::u16string_view numberText) {
  for (const char16_t c : numberText) {
    if (!IsCharacterAllowedInNames(c)) return FrameNameReason::characterNotAllowed;
  }
  if (MakesDotComponent({parts.baseName, numberText, parts.extension})) {
    return FrameNameReason::componentNotAllowed;
  }
  return FrameNameReason::named;
}

FrameNameReason FormatNumberText(std::u16string_view numberFormat, int index,
                                 char16_t* numberText) {
  switch (FormatFrameNumber(numberFormat, index, numberText, kFileNamePartCapacity)) {
    case FrameNumberResult::formatted: return FrameNameReason::named;
    case FrameNumberResult::refused: return FrameNameReason::refusedNumberFormat;
    case FrameNumberResult::tooLong: return FrameNameReason::numberTextTooLong;
  }
  return FrameNameReason::refusedNumberFormat;
}

}  // namespace

// The conversion adds only digits, signs, spaces and hex letters, so every
// index brings the same characters; and only at index 0 can it add nothing
// at all, which is when a part of dots alone can arise. Frame 0 therefore
// shows every refusal that any frame would meet.
FrameNameReason NumberFormatRefusal(const SavePathParts& parts, std::u16string_view numberFormat) {
  char16_t numberText[kFileNamePartCapacity];
  const FrameNameReason formatted = FormatNumberText(numberFormat, 0, numberText);
  if (formatted == FrameNameReason::refusedNumberFormat) return formatted;
  if (formatted != FrameNameReason::named) return FrameNameReason::named;  // each frame's own
  return NumberTextRefusal(parts, numberText);
}

FrameNameReason SplitSavePathForFrames(const char16_t* savePath, std::u16string_view numberFormat,
                                       SavePathParts* parts) {
  const FrameNameReason split = SplitSavePath(savePath, parts);
  if (split != FrameNameReason::named) return split;
  return NumberFormatRefusal(*parts, numberFormat);
}

FrameNameReason ComposePathOfFrame(SavePathParts* parts, std::u16string_view numberFormat,
                                   int index) {
  parts->path[parts->fileNameStart] = u'\0';
  char16_t numberText[kFileNamePartCapacity];
  if (const FrameNameReason formatted = FormatNumberText(numberFormat, index, numberText);
      formatted != FrameNameReason::named) {
    return formatted;
  }
  if (const FrameNameReason refusal = NumberTextRefusal(*parts, numberText);
      refusal != FrameNameReason::named) {
    return refusal;
  }
  if (!ComposeFramePath(parts, numberText)) return FrameNameReason::framePathTooLong;
  // The name Windows goes by: after a '/' and a drive's colon too, not
  // only after the last backslash.
  const std::u16string_view path(parts->path);
  if (IsWindowsDeviceName(path.substr(FileNameStartOf(path)))) return FrameNameReason::deviceName;
  return FrameNameReason::named;
}
