// The save path split into the parts from which every frame's path is
// built: the directory part stays in place, and each frame's file name is
// composed behind it as base name, number text, extension.
#pragma once

#include <cstddef>

#include "naming/FrameNameReason.h"

inline constexpr std::size_t kSavePathCapacity = 4096;     // characters, with the zero
inline constexpr std::size_t kFileNamePartCapacity = 260;  // characters, with the zero

struct SavePathParts {
  // The save path; after the split the directory part and the base name,
  // and then the current frame's whole path.
  char16_t path[kSavePathCapacity];
  // Index of the first character after the last backslash; 0 without one
  // (SavePathFileNameStart).
  std::size_t fileNameStart;
  char16_t baseName[kFileNamePartCapacity];   // the file name without its extension
  char16_t extension[kFileNamePartCapacity];  // from the last dot of the file name, or empty
};

// Splits `savePath`. The backslash is the only separator, and the extension
// starts at the last '.' after it. A part that cannot be held whole is not
// cut, since a cut name would write over a file nobody chose: a save path
// over 4095 characters, or a base name or extension over 259, is refused
// with its reason; `named` when it splits.
FrameNameReason SplitSavePath(const char16_t* savePath, SavePathParts* parts);

// Writes the base name, `numberText` and the extension behind the directory
// part, making `parts->path` the frame's path. False, with the path ending
// at the directory part, when the whole path would exceed 4095 characters.
bool ComposeFramePath(SavePathParts* parts, const char16_t* numberText);
