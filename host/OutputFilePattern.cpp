#include "host/OutputFilePattern.h"

#include <string_view>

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

namespace {

bool IsDigit(char16_t c) { return c >= u'0' && c <= u'9'; }

// The first run of digits of the number part, without its leading zeros;
// empty when there is none or it is all zeros.
std::u16string_view FrameNumberDigits(const OutputFilePattern& pattern,
                                      std::u16string_view fileName) {
  const std::size_t end = fileName.size() - pattern.extension.size();
  std::size_t begin = pattern.baseName.size();
  while (begin < end && !IsDigit(fileName[begin])) ++begin;
  while (begin < end && fileName[begin] == u'0') ++begin;
  std::size_t last = begin;
  while (last < end && IsDigit(fileName[last])) ++last;
  return fileName.substr(begin, last - begin);
}

}  // namespace

bool ComesBeforeInFrameOrder(const OutputFilePattern& pattern, const std::u16string& a,
                             const std::u16string& b) {
  // Compared as digit strings, so numbers of any length order correctly.
  const std::u16string_view numberA = FrameNumberDigits(pattern, a);
  const std::u16string_view numberB = FrameNumberDigits(pattern, b);
  if (numberA.size() != numberB.size()) return numberA.size() < numberB.size();
  if (numberA != numberB) return numberA < numberB;
  return a < b;
}
