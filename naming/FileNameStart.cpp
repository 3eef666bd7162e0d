#include "naming/FileNameStart.h"

#include "naming/PathForm.h"

std::size_t FileNameStartOf(std::u16string_view path) {
  const std::size_t separator = path.find_last_of(u"\\/");
  if (separator != std::u16string_view::npos) return separator + 1;
  // With no separator, only "D:" before the name can be anything but the name.
  return PathFormOf(path) == PathForm::driveRelative ? 2 : 0;
}

std::size_t SavePathFileNameStart(std::u16string_view savePath) {
  const std::size_t lastBackslash = savePath.rfind(u'\\');
  return lastBackslash == std::u16string_view::npos ? 0 : lastBackslash + 1;
}
