#include "naming/PathForm.h"

namespace {

bool IsSeparator(char16_t c) { return c == u'\\' || c == u'/'; }

// 'A' to 'Z' and 'a' to 'z', the letters a drive is named by.
bool IsDriveLetter(char16_t c) { return (c >= u'A' && c <= u'Z') || (c >= u'a' && c <= u'z'); }

constexpr std::u16string_view kLongPrefix = u"\\\\?\\";
constexpr std::u16string_view kLongSharePrefix = u"\\\\?\\UNC\\";

}  // namespace

PathForm PathFormOf(std::u16string_view path) {
  if (path.starts_with(kLongPrefix)) return PathForm::alreadyLong;
  if (!path.empty() && IsSeparator(path[0])) {
    if (path.size() < 2 || !IsSeparator(path[1])) return PathForm::rootRelative;
    // "\\." and "\\?" alone or before a separator; "\\.x" is a server's name.
    const bool device = path.size() >= 3 && (path[2] == u'.' || path[2] == u'?') &&
                        (path.size() == 3 || IsSeparator(path[3]));
    return device ? PathForm::deviceNamespace : PathForm::share;
  }
  if (path.size() >= 2 && IsDriveLetter(path[0]) && path[1] == u':') {
    return path.size() >= 3 && IsSeparator(path[2]) ? PathForm::fullWithDrive
                                                    : PathForm::driveRelative;
  }
  return PathForm::relative;
}

bool DependsOnCurrentFolder(std::u16string_view path) {
  const PathForm form = PathFormOf(path);
  return form == PathForm::relative || form == PathForm::rootRelative ||
         form == PathForm::driveRelative;
}

std::u16string LongFormOf(std::u16string_view fullPath) {
  switch (PathFormOf(fullPath)) {
    case PathForm::fullWithDrive: return std::u16string(kLongPrefix).append(fullPath);
    case PathForm::share: return std::u16string(kLongSharePrefix).append(fullPath.substr(2));
    // "\\.\" and "\\?\" name the same objects; only "\\?\" has no length limit.
    case PathForm::deviceNamespace:
      if (fullPath.size() < kLongPrefix.size()) break;
      return std::u16string(kLongPrefix).append(fullPath.substr(kLongPrefix.size()));
    default: break;
  }
  return std::u16string(fullPath);
}

std::u16string PathForFileCalls(const char16_t* path, FullPathFunction fullPath) {
  const std::u16string_view plain(path);
  if (plain.size() <= kMaxPlainPathLength || PathFormOf(plain) == PathForm::alreadyLong) {
    return std::u16string(plain);
  }
  const std::optional<std::u16string> full = fullPath(path);
  return full ? LongFormOf(*full) : std::u16string(plain);
}
