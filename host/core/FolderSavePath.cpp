#include "host/core/FolderSavePath.h"

#include <memory>
#include <optional>

#include "host/core/FrameFileNames.h"
#include "naming/SavePathParts.h"

std::u16string FolderSavePathWarning(const std::u16string& savePath,
                                     std::u16string_view numberFormat) {
  std::u16string text = u"the save path \"" + savePath + u"\" is a folder; ";
  const std::unique_ptr<SavePathParts> parts = SplitSavePathOnHeap(savePath);
  const std::u16string folder = OutputFilePatternFor(savePath).directory;
  const std::optional<std::u16string> first =
      parts ? FrameFileNameOf(parts.get(), numberFormat, 0) : std::nullopt;
  if (!first) return text + u"the plug-in can name no frame file from it";
  text += u"the frames go beside it, as " + folder + *first;
  const std::optional<std::u16string> second = FrameFileNameOf(parts.get(), numberFormat, 1);
  if (second && *second != *first) text += u", " + folder + *second + u", ...";
  return text;
}
