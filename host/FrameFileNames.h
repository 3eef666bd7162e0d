// The names of the files an export writes. The plug-in names each frame
// from the save path and its number format; the host knows which frames it
// handed out, so it can name exactly this export's files and tell them from
// those of another export into the same folder (shot.png's shot_00000.png
// beside shot_b.png's shot_b_00000.png).
#pragma once

#include <string>
#include <string_view>
#include <vector>

// The file names, without the folder, that the frames frameIndexes get when
// exported to savePath with numberFormat: composed by the plug-in's own
// formatter and path split, in ascending frame order, each name once (a
// format without a conversion gives every frame the same name). A frame the
// plug-in cannot name (a refused format, a number text or a path too long to
// hold whole) has no name, since the plug-in writes no file for it.
std::vector<std::u16string> FrameFileNames(const std::u16string& savePath,
                                           std::u16string_view numberFormat,
                                           std::vector<int> frameIndexes);
