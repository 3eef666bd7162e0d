// What kind of path Windows takes a path for, and the form in which the
// Win32 file calls are given it. Portable: the system's full-path call is
// handed in, so the whole decision is tested natively.
#pragma once

#include <cstddef>
#include <optional>
#include <string>
#include <string_view>

// The kinds of path that Windows tells apart by their first characters.
// '/' counts as '\' everywhere but in "\\?\", which is taken as written.
enum class PathForm {
  relative,         // "shot.png", "seq\shot.png": the current folder's
  rootRelative,     // "\seq\shot.png": from the current drive's root
  driveRelative,    // "D:shot.png": from drive D's current folder
  fullWithDrive,    // "D:\seq\shot.png"
  share,            // "\\server\share\shot.png"
  deviceNamespace,  // "\\.\D:\seq\shot.png", "\\.\UNC\server\share\...": made full, then read
  alreadyLong,      // "\\?\D:\seq\shot.png", "\\?\UNC\server\...": given to the system as it is
};

PathForm PathFormOf(std::u16string_view path);

// True for a path that Windows reads against a current folder (the
// process's, or a drive's): relative, root-relative or drive-relative.
bool DependsOnCurrentFolder(std::u16string_view path);

// Win32's file calls refuse a plain path of MAX_PATH characters or more.
inline constexpr std::size_t kMaxPlainPathLength = 260 - 1;

// The system's full path of a zero-terminated path (GetFullPathNameW on
// Windows); nothing when it has none.
using FullPathFunction = std::optional<std::u16string> (*)(const char16_t* path);

// The form of a full path (as the system's full-path call gives it:
// backslashes, no "." or "..") that the file calls take at any length:
// "\\?\" before a drive's path, "\\?\UNC\server\share\..." for a share,
// "\\?\" in place of "\\.\" (the device namespace is not a share), and a
// "\\?\" path as it is. Any other form is not full and stays as it is.
std::u16string LongFormOf(std::u16string_view fullPath);

// The path that the Win32 file calls are given for `path`: the path itself
// when it is short enough for them or already long; from MAX_PATH
// characters on, the long form of its full path, or the path itself when
// it has none.
std::u16string PathForFileCalls(const char16_t* path, FullPathFunction fullPath);
