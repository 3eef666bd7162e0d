// Which files an export into a save path can have written: the frame number
// goes in front of the extension, so every frame file of D:\seq\shot.png
// lies in D:\seq\ and matches shot*.png.
#pragma once

#include <string>

struct OutputFilePattern {
  std::u16string directory;  // up to and including the last backslash; may be empty
  std::u16string baseName;   // the file name before its last dot
  std::u16string extension;  // from the last dot of the file name on; may be empty
};

OutputFilePattern OutputFilePatternFor(const std::u16string& savePath);

// Whether a file name (without directory) can be one of the frame files.
bool MatchesOutputFilePattern(const OutputFilePattern& pattern, const std::u16string& fileName);

// Whether frame file `a` comes before `b` in frame order: by the first run
// of digits in what the number format put between the base name and the
// extension, read as a number, then by name. Files are written in parallel,
// so the order they were written in says nothing.
bool ComesBeforeInFrameOrder(const OutputFilePattern& pattern, const std::u16string& a,
                             const std::u16string& b);
