// Which frame files an export wrote: the files in the save path's folder that
// match its name pattern and are new or changed since a snapshot taken just
// before the export.
#pragma once

#include <cstdint>
#include <map>
#include <string>
#include <vector>

#include "host/OutputFilePattern.h"

using FileSnapshot = std::map<std::u16string, std::uint64_t>;  // name -> last write time

FileSnapshot SnapshotMatchingFiles(const OutputFilePattern& pattern);

// Full paths, in frame order.
std::vector<std::u16string> FilesWrittenSince(const OutputFilePattern& pattern,
                                              const FileSnapshot& before);
