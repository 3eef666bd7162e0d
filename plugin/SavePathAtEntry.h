// A save path as Windows reads it: a relative one depends on the process's
// current folder (or a drive's), which a host may change while the export
// runs. The entry point makes such a path full once, at entry, so that the
// frames all go where the path pointed when the export began.
#pragma once

#include <string_view>

// True for a path that Windows reads against a current folder: a bare name
// or a relative folder ("shot.png", "seq\shot.png"), a path from the
// current drive's root ("\seq\shot.png"), or one on a drive's current
// folder ("D:shot.png"). False for "D:\..." and "D:/...", and for paths
// that start with two separators (a share, "\\?\", "\\.\").
bool DependsOnCurrentFolder(std::u16string_view path);
