// Around and after one export, what the host looks up on the disk: the
// marker files that put the call on the save folder's own clock, whether a
// frame file is an image of this export's size, and, after the plug-in
// reports failure, only what its last error leaves open
// (host/core/FrameFailure.h). Nothing is created, changed or removed but
// the host's own markers.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "host/core/FrameFailure.h"
#include "host/core/FrameFileNames.h"

// The save folder's own clock now: the last write time of a marker file
// that the host makes there, reads and has removed at once (the system
// removes it on its close, also when the host is killed before that).
// None when no file can be made there (the folder is not there, or has
// gone).
std::optional<std::uint64_t> FolderClockNow(const std::u16string& folder);

// Whether the file at path is a PNG of width x height.
bool IsPngOfSize(const std::u16string& path, int width, int height);

// The failure as the plug-in's last error tells it, with the disk's
// answers to what the code leaves open. savePath: full, as the plug-in was
// given it; writtenNames: this export's files in the save folder.
FrameFailure DiagnoseFailedExportOnDisk(FailedExportFacts facts, int width, int height,
                                        const std::vector<std::u16string>& writtenNames);
