// The names of the files an export wrote. The plug-in names each frame from
// the save path and its number format; the host knows which frames it
// handed out, so it can name exactly this export's files and tell them from
// those of another export into the same folder (shot.png's shot_00000.png
// beside shot_b.png's shot_b_00000.png), and, from snapshots of the folder
// before and after, from stale files of an earlier export. Every name is
// the one naming's ComposePathOfFrame gives, the function the plug-in
// names its frames with.
#pragma once

#include <cstdint>
#include <functional>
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

// The full path of frame `index` exported to savePath with numberFormat;
// empty when naming gives it none (and for an index below 0).
std::u16string FramePathOf(const std::u16string& savePath, std::u16string_view numberFormat,
                           int index);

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

// A folder's files: name -> last write time, on the folder's own clock.
using FileSnapshot = std::map<std::u16string, std::uint64_t>;

// When the call ran, on the folder's own clock: the last write times of the
// marker files the host made there just before and right after it. None
// when a marker could not be made (the folder was not there, or had gone).
struct CallWindow {
  std::optional<std::uint64_t> start;
  std::optional<std::uint64_t> end;
};

// What is at this export's frame names after the call.
struct FrameFileCounts {
  // The files this export wrote, in frame order: at the names of frames it
  // handed out, changed during the call, and its own by isOwnFile.
  std::vector<std::u16string> written;
  // Files at this export's names that another program wrote: changed during
  // the call at names of frames the host did not hand out, or not of this
  // export by isOwnFile, or changed after the call ended.
  std::vector<std::u16string> byAnotherProgram;
  int framesWritten = 0;           // handed-out frames whose name holds one of `written`
  int firstFrameWithoutFile = -1;  // the first frame whose name holds none of them; -1: none
};

// The files at the names of frames 0 to frameCount - 1 (handedOut by frame
// index) in `after`. A file changed during the call when its last write is
// at or after window.start, or, without a start marker, when `before` does
// not hold it with the same time. isOwnFile answers for a file at a
// handed-out frame's name that changed during the call whether this export
// can have made it (an image of its size); null takes every such file.
FrameFileCounts CountFrameFiles(const std::u16string& savePath, std::u16string_view numberFormat,
                                int frameCount, const std::vector<bool>& handedOut,
                                const FileSnapshot& before, const FileSnapshot& after,
                                const CallWindow& window,
                                const std::function<bool(const std::u16string&)>& isOwnFile);
