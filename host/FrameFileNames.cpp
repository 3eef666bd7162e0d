/*
 * Splits the save path once, then formats each index, composes the frame's path and keeps the part
 * after the folder. A save path that cannot be split gives no names.
 */
#include "host/FrameFileNames.h"

#include <algorithm>
#include <memory>
#include <set>

#include "export/FrameNumberFormat.h"
#include "export/SavePathParts.h"

std::vector<std::u16string> FrameFileNames(const std::u16string& savePath,
                                           std::u16string_view numberFormat,
                                           std::vector<int> frameIndexes) {
  std::vector<std::u16string> names;
  // Some 9 KiB of fixed buffers: the heap, not the stack.
  const auto parts = std::make_unique<SavePathParts>();
  if (!SplitSavePath(savePath.c_str(), parts.get())) return names;
  std::sort(frameIndexes.begin(), frameIndexes.end());
  std::set<std::u16string> named;
  char16_t numberText[kFileNamePartCapacity];
  for (const int index : frameIndexes) {
    if (FormatFrameNumber(numberFormat, index, numberText, kFileNamePartCapacity) !=
            FrameNumberResult::formatted ||
        !ComposeFramePath(parts.get(), numberText))
      continue;
    // Copied out at once, because the next frame is composed in the same parts.
    std::u16string name(parts->path + parts->fileNameStart);
    // The set only detects repeats; the vector keeps the names in frame order.
    if (named.insert(name).second) names.push_back(std::move(name));
  }
  return names;
}
