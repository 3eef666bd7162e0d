#include "naming/SavePathParts.h"

#include <string_view>

#include "naming/BoundedText.h"
#include "naming/FileNameStart.h"

FrameNameReason SplitSavePath(const char16_t* savePath, SavePathParts* parts) {
  if (BoundedCopy(parts->path, kSavePathCapacity, savePath) != BoundedTextResult::complete) {
    return FrameNameReason::savePathTooLong;
  }
  const std::u16string_view path(parts->path);
  parts->fileNameStart = SavePathFileNameStart(path);
  const std::size_t dot = path.rfind(u'.');
  const bool hasExtension = dot != std::u16string_view::npos && dot >= parts->fileNameStart;
  const std::size_t baseNameEnd = hasExtension ? dot : path.size();

  const bool extensionWhole =
      BoundedCopy(parts->extension, kFileNamePartCapacity,
                  hasExtension ? parts->path + dot : u"") == BoundedTextResult::complete;
  parts->path[baseNameEnd] = u'\0';
  const bool baseNameWhole =
      BoundedCopy(parts->baseName, kFileNamePartCapacity, parts->path + parts->fileNameStart) ==
      BoundedTextResult::complete;
  if (!baseNameWhole) return FrameNameReason::baseNameTooLong;
  if (!extensionWhole) return FrameNameReason::extensionTooLong;
  return FrameNameReason::named;
}

bool ComposeFramePath(SavePathParts* parts, const char16_t* numberText) {
  char16_t* const fileName = parts->path + parts->fileNameStart;
  if (BoundedJoin(fileName, kSavePathCapacity - parts->fileNameStart,
                  {parts->baseName, numberText, parts->extension}) != BoundedTextResult::complete) {
    fileName[0] = u'\0';  // leave no cut name behind that could be saved to
    return false;
  }
  return true;
}
