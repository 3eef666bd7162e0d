/*
 * Maps the name of each matching file in the folder to its last write time. A pattern that does
 * not split or a folder that cannot be searched gives an empty map, just like a folder without
 * matches.
 */
#include "host/FolderSnapshot.h"

#include <windows.h>

#include "host/WideText.h"

FileSnapshot SnapshotMatchingFiles(const OutputFilePattern& pattern) {
  FileSnapshot files;
  if (!pattern.splits) return files;
  // Wildcards in the name itself would widen the search; the check below
  // keeps only true matches.
  const std::u16string search = pattern.directory + u"*";
  WIN32_FIND_DATAW found;
  const HANDLE find = FindFirstFileW(AsWide(search), &found);
  if (find == INVALID_HANDLE_VALUE) return files;
  do {
    // In a do-while loop, continue jumps to the condition, so FindNextFileW still moves on.
    if (found.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) continue;
    const std::u16string name = FromWide(found.cFileName);
    if (!MatchesOutputFilePattern(pattern, name)) continue;
    // The cast must precede the shift: the high half has only 32 bits.
    files[name] = static_cast<std::uint64_t>(found.ftLastWriteTime.dwHighDateTime) << 32 |
                  found.ftLastWriteTime.dwLowDateTime;
  } while (FindNextFileW(find, &found));
  FindClose(find);
  return files;
}
