#include "host/WrittenFiles.h"

#include <windows.h>

#include <algorithm>

#include "host/WideText.h"

FileSnapshot SnapshotMatchingFiles(const OutputFilePattern& pattern) {
  FileSnapshot files;
  // Wildcards in the name itself would widen the search; the check below
  // keeps only true matches.
  const std::u16string search = pattern.directory + u"*";
  WIN32_FIND_DATAW found;
  const HANDLE find = FindFirstFileW(AsWide(search), &found);
  if (find == INVALID_HANDLE_VALUE) return files;
  do {
    if (found.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) continue;
    const std::u16string name = FromWide(found.cFileName);
    if (!MatchesOutputFilePattern(pattern, name)) continue;
    files[name] = static_cast<std::uint64_t>(found.ftLastWriteTime.dwHighDateTime) << 32 |
                  found.ftLastWriteTime.dwLowDateTime;
  } while (FindNextFileW(find, &found));
  FindClose(find);
  return files;
}

std::vector<std::u16string> FilesWrittenSince(const OutputFilePattern& pattern,
                                              const FileSnapshot& before) {
  std::vector<std::u16string> written;
  for (const auto& [name, time] : SnapshotMatchingFiles(pattern)) {
    const auto earlier = before.find(name);
    if (earlier == before.end() || earlier->second != time) written.push_back(name);
  }
  std::sort(written.begin(), written.end(), [&](const std::u16string& a, const std::u16string& b) {
    return ComesBeforeInFrameOrder(pattern, a, b);
  });
  std::vector<std::u16string> paths;
  for (const std::u16string& name : written) paths.push_back(pattern.directory + name);
  return paths;
}
