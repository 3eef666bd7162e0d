#include "host/OutputFilePattern.h"

OutputFilePattern OutputFilePatternFor(const std::u16string& savePath) {
  OutputFilePattern pattern;
  const std::size_t slash = savePath.rfind(u'\\');
  const std::size_t nameStart = slash == std::u16string::npos ? 0 : slash + 1;
  pattern.directory = savePath.substr(0, nameStart);
  const std::u16string name = savePath.substr(nameStart);
  const std::size_t dot = name.rfind(u'.');
  pattern.baseName = name.substr(0, dot);
  if (dot != std::u16string::npos) pattern.extension = name.substr(dot);
  return pattern;
}

bool MatchesOutputFilePattern(const OutputFilePattern& pattern, const std::u16string& fileName) {
  if (fileName.size() < pattern.baseName.size() + pattern.extension.size()) return false;
  return fileName.compare(0, pattern.baseName.size(), pattern.baseName) == 0 &&
         fileName.compare(fileName.size() - pattern.extension.size(), pattern.extension.size(),
                          pattern.extension) == 0;
}
