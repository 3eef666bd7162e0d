// Full paths for what the host hands on.
#pragma once

#include <string>

// GetFullPathNameW: the editor hands the plug-in full paths, and LoadLibraryW
// searches the system's folders for a bare name. The path as given when it
// cannot be made full.
std::u16string FullPath(const std::u16string& path);
