// Why an export failed, as the host tells it. The plug-in decides the
// reason where it meets it and leaves its code as the thread's last error;
// the host words that code and looks at the disk only for what the code
// and the naming rules leave open: a missing folder, when the code says
// the path was not found, is told apart from one that went away during the
// export; a full disk is told with its free space.
//
// The words are made here; what Windows says of the code and what is on
// the disk the Windows side finds out and hands in (FailedExportFacts).
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "naming/FrameNameReason.h"

enum class FrameFailureCause {
  noneFound,          // the plug-in left no code, and the names are all as it needs them
  naming,             // the naming rules refuse the frame's name: nameReason says why
  frameNotDelivered,  // the host gave no frame for an index the plug-in asked for
  missingFolder,      // the save folder was not there when the export began
  folderGone,         // the save folder was there when the export began, and is gone
  pathNotFound,       // a part of the frame's path is not found, though the folder is there
  diskFull,
  heldOpen,  // another program has the file at the frame's name open
  accessDenied,
  folderAtName,
  readOnlyFileAtName,
  temporaryNamesTaken,  // every temporary name the plug-in tried was taken
  outOfMemory,
  noPngEncoder,
  saveFailed,   // the encoder failed and no system call said why
  systemError,  // another code: the system's own words for it
};

// The cause that a last error left by the plug-in stands for, before the
// disk is looked at: naming's codes give `naming` (the frames are named
// again to find the reason), 0 gives noneFound.
FrameFailureCause CauseOfSystemError(std::uint32_t systemError);

// What the Windows side looks up on the disk for a cause: only what the
// code leaves open.
struct DiskQuestions {
  bool folder = false;     // is the save folder there now?
  bool freeSpace = false;  // how much room is left on its drive?
  // Does another program hold the file at the failed frame's name open? A
  // rename over a file held open is refused as "access denied" too.
  bool heldOpen = false;
};
DiskQuestions DiskQuestionsOf(FrameFailureCause cause);

// What the host knows after the call returned false.
struct FailedExportFacts {
  std::u16string savePath;  // full, as the plug-in was given it
  std::u16string numberFormat;
  int frameCount = 0;
  std::uint32_t systemError = 0;  // read right after the call
  std::u16string systemText;      // Windows' words for it: "Access is denied. (error 5)"
  // The first frame of this export whose name holds no file that this
  // export wrote there; -1 when every frame's does.
  int firstFrameWithoutFile = -1;
  int firstFrameNotDelivered = -1;  // the first index for which getFrame gave nothing
  // The answers to DiskQuestionsOf.
  bool folderWasThere = false;  // the host made its marker there before the call
  bool folderIsThere = false;
  bool heldOpen = false;  // the file at the first frame without its file's name
  std::optional<std::uint64_t> freeBytes;
  std::uint64_t frameBytes = 0;      // the largest file it wrote, or a frame before compression
  bool frameBytesIsWritten = false;  // which of the two frameBytes is
};

struct FrameFailure {
  std::uint32_t systemError = 0;
  FrameFailureCause cause = FrameFailureCause::noneFound;
  FrameNameReason nameReason = FrameNameReason::named;  // for FrameFailureCause::naming
  int frame = -1;         // the frame named in the text; -1 when there is none
  std::u16string path;    // that frame's path; empty when naming gives it none
  std::u16string reason;  // the cause in words, for the prose and the JSON
};

// Words the failure: the naming rules first, since a save path or number
// format that they refuse ends every export before its first frame; then
// the code, with the disk's answers where the code leaves the question.
FrameFailure DiagnoseFailedExport(const FailedExportFacts& facts);

// For the JSON: a stable name of the cause, "folder_gone"; naming's own
// token for a naming cause.
std::string_view FrameFailureCauseToken(const FrameFailure& failure);

// Where and why the export failed, as the host says it after "The export"
// and after "it": "failed: the save folder D:\seq\ is gone; frame 0 of 48,
// D:\seq\shot_00000.png, is the first without a file of this export, and
// the host handed 12 frames to the plug-in".
std::u16string FrameFailureText(const FrameFailure& failure, int frameCount, int framesHandedOut);
