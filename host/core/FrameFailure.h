// Why an export failed, as far as the host can tell. The plug-in says only
// that it failed; the host then finds the first frame with no file of this
// export at its name and checks, on that frame's path, exactly what the
// plug-in's own rules check: the number format, the path's length, a device
// name, the folder, what is at the name, and the free space. When none of
// these holds it says so, and guesses no further.
//
// The names are worked out here with the plug-in's own naming code; what is
// on the disk the Windows side finds out (FramePathFacts) and hands in.
#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

enum class FrameFailureCause {
  noneFound,
  refusedNumberFormat,  // the plug-in takes no such number format
  pathTooLong,          // the save path, its name or extension, or the frame's path or name
  deviceName,           // Windows takes the frame's file name for a device
  missingFolder,
  folderAtName,
  readOnlyFileAtName,
  heldOpen,  // another program holds the file at the name open, so it cannot be replaced
  diskFull,  // less room on the drive than a frame of this export takes
};

// What is at a frame's path on the disk, as the Windows side finds it.
struct FramePathFacts {
  bool folderMissing = false;  // the path's folder is not a folder
  bool folderAtName = false;
  bool readOnlyFileAtName = false;
  bool heldOpen = false;
  std::optional<std::uint64_t> freeBytes;  // for this user on the frame's drive
  // The limit on one name of NTFS, exFAT, FAT's long names and ReFS alike.
  std::size_t longestFileName = 255;
};

struct FrameFailure {
  int frame = -1;       // the first frame with no file of this export at its name
  std::u16string path;  // that frame's path; empty when the plug-in cannot name it
  FrameFailureCause cause = FrameFailureCause::noneFound;
  std::u16string reason;  // the cause in words, for the prose and the JSON
};

// The first of frames 0 to frameCount - 1 whose name, exported to savePath
// with numberFormat, is not among writtenNames (names in the save path's
// folder): a frame the plug-in cannot name counts as one without a file.
// -1 when every frame's name holds a file of this export.
int FirstFrameWithoutFile(const std::u16string& savePath, std::u16string_view numberFormat,
                          int frameCount, const std::vector<std::u16string>& writtenNames);

// What the name alone says of frame `frame`: its path when the plug-in can
// name it (empty otherwise) and, when the name is the cause, the cause and
// its reason. cause stays noneFound when the name is not to blame.
FrameFailure CheckFrameName(const std::u16string& savePath, std::u16string_view numberFormat,
                            int frame);

// Completes a failure that the name did not explain with what is on the
// disk: frameBytes is how much room a frame of this export takes (the
// largest file it wrote, or else a frame's size before compression) and
// frameBytesIsWritten says which of the two it is.
void CheckFramePathOnDisk(FrameFailure& failure, const FramePathFacts& facts,
                          std::uint64_t frameBytes, bool frameBytesIsWritten);

// For the JSON: a stable name of the cause, "missing_folder".
std::string_view FrameFailureCauseName(FrameFailureCause cause);

// Where and why the export stopped, as the host says it after "The export"
// and after "it": "stopped at frame 3 of 48, D:\seq\shot_00003.png: a
// read-only file has the frame's name" (no path when the plug-in cannot name
// the frame). For a failure whose frame is known (frame >= 0).
std::u16string FrameFailureStopText(const FrameFailure& failure, int frameCount);
