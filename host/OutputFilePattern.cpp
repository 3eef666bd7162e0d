#include "host/OutputFilePattern.h"

#include <memory>

#include "export/SavePathParts.h"

OutputFilePattern OutputFilePatternFor(const std::u16string& savePath) {
  OutputFilePattern pattern;
  // Some 9 KiB of fixed buffers: the heap, not the stack.
  const auto parts = std::make_unique<SavePathParts>();
  if (!SplitSavePath(savePath.c_str(), parts.get())) return pattern;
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
