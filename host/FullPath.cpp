/*
 * Asks GetFullPathNameW twice, first for the size and then for the text, and falls back to the
 * given path if either call fails.
 */
#include "host/FullPath.h"

#include <windows.h>

#include "host/WideText.h"

std::u16string FullPath(const std::u16string& path) {
  const DWORD needed = GetFullPathNameW(AsWide(path), 0, nullptr, nullptr);
  if (needed == 0) return path;
  std::u16string full(needed, u'\0');
  const DWORD length =
      GetFullPathNameW(AsWide(path), needed, reinterpret_cast<wchar_t*>(full.data()), nullptr);
  // A result of needed or more means that the path no longer fits the buffer.
  if (length == 0 || length >= needed) return path;
  full.resize(length);
  return full;
}
