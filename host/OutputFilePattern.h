// Which files an export into a save path can have written: the frame number
// goes in front of the extension, so every frame file of D:\seq\shot.png
// lies in D:\seq\ and matches shot*.png. A wide net, for the snapshots of
// the folder; which of its files are the export's own, FrameFileNames says.
// The parts are the plug-in's own split of the save path.
#pragma once

#include <string>

struct OutputFilePattern {
  // False when the plug-in cannot split the save path (it is too long, or
  // its name or extension): it writes no frame file then, and the parts
  // are empty.
  bool splits = false;
  std::u16string directory;  // up to and including the last backslash; may be empty
  std::u16string baseName;   // the file name before its last dot
  std::u16string extension;  // from the last dot of the file name on; may be empty
};

OutputFilePattern OutputFilePatternFor(const std::u16string& savePath);

// Whether a file name (without directory) can be one of the frame files.
bool MatchesOutputFilePattern(const OutputFilePattern& pattern, const std::u16string& fileName);
