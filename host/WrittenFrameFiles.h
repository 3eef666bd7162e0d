// Which of an export's frame files it wrote: those that are in the folder
// after it and are new or changed since just before it. An unchanged file
// of the same name is a stale one from an earlier export.
#pragma once

#include <cstdint>
#include <map>
#include <string>
#include <vector>

// A folder's files: name -> last write time.
using FileSnapshot = std::map<std::u16string, std::uint64_t>;

// The names of frameFileNames, in their order, that `after` holds and
// `before` does not hold with the same write time.
std::vector<std::u16string> WrittenFrameFiles(const std::vector<std::u16string>& frameFileNames,
                                              const FileSnapshot& before,
                                              const FileSnapshot& after);
