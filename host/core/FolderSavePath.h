// A save path that names an existing folder: the plug-in takes it as a
// file's name like any other and puts the number after it, so the frames
// go beside the folder. The editor would hand it over all the same, so the
// host does too, and says where the frames will go.
#pragma once

#include <string>
#include <string_view>

// The warning for such a save path: "the save path "C:\out" is a folder; the
// frames go beside it, as C:\out_00000, C:\out_00001, ...".
std::u16string FolderSavePathWarning(const std::u16string& savePath,
                                     std::u16string_view numberFormat);
