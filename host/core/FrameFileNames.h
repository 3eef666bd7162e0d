// The names of the files an export wrote. The plug-in names each frame from
// the save path and its number format; the host knows which frames it
// handed out, so it can name exactly this export's files and tell them from
// those of another export into the same folder (shot.png's shot_00000.png
// beside shot_b.png's shot_b_00000.png), and, from snapshots of the folder
// before and after, from stale files of an earlier export. Every name is
// composed by the plug-in's own formatter and path split.
#pragma once

#include <cstdint>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

struct SavePathParts;

// The plug-in's split of savePath, on the heap (some 9 KiB of fixed
// buffers: not for the stack); null when the plug-in cannot split it.
std::unique_ptr<SavePathParts> SplitSavePathOnHeap(const std::u16string& savePath);

// The file name, without the folder, that the plug-in gives frame `index`
// of a split save path; none when it writes no file for that frame (a
// refused format, a number text or a path too long to hold whole).
std::optional<std::u16string> FrameFileNameOf(SavePathParts* parts,
                                              std::u16string_view numberFormat, int index);

// The number format read back from the plug-in's settings text, of the
// shape "連番追加書式: FORMAT, RGBをAで割る: 1" (the plug-in's own labels).
// The format is shown as typed and may itself hold the second label, so it
// is everything between the first label and the last one, which only a
// decimal number follows. Nothing when the text is not of that shape.
std::optional<std::u16string> NumberFormatOfSettingsText(std::u16string_view text);

// The divide-by-alpha setting read back from the same text: the number
// after the last label, nonzero meaning on. Nothing when the text is not of
// that shape.
std::optional<bool> DivideRgbByAlphaOfSettingsText(std::u16string_view text);

// The number format an export's file names follow: the one its settings
// text shows, or else the one the command line set through the dialog, or
// else the plug-in's default. settingsText: none when the plug-in gives none.
std::u16string NumberFormatOfExport(const std::optional<std::u16string>& settingsText,
                                    const std::optional<std::u16string>& numberFormatGiven);

// Which files an export into a save path can have written: the frame number
// goes in front of the extension, so every frame file of D:\seq\shot.png
// lies in D:\seq\ and matches shot*.png. A wide net, for the snapshots of
// the folder; which of its files are the export's own, FrameFileNames says.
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

// The file names, without the folder, that the frames frameIndexes get when
// exported to savePath with numberFormat, in ascending frame order, each
// name once (a format without a conversion gives every frame the same
// name). A frame the plug-in cannot name (a refused format, a number text or
// a path too long to hold whole) has no name, since the plug-in writes no
// file for it.
std::vector<std::u16string> FrameFileNames(const std::u16string& savePath,
                                           std::u16string_view numberFormat,
                                           std::vector<int> frameIndexes);

// How many of frameIndexes have a name among writtenNames: the frames
// whose file this export wrote (frames that share one name all count).
int CountFramesWithWrittenFiles(const std::u16string& savePath, std::u16string_view numberFormat,
                                const std::vector<int>& frameIndexes,
                                const std::vector<std::u16string>& writtenNames);

// A folder's files: name -> last write time.
using FileSnapshot = std::map<std::u16string, std::uint64_t>;

// Which of an export's frame files it wrote: the names of frameFileNames, in
// their order, that `after` holds and `before` does not hold with the same
// write time. An unchanged file of the same name is a stale one from an
// earlier export.
std::vector<std::u16string> WrittenFrameFiles(const std::vector<std::u16string>& frameFileNames,
                                              const FileSnapshot& before,
                                              const FileSnapshot& after);
