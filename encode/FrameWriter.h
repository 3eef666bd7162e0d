// The PNG frame writer: one object from an export's first frame to its
// last, which holds GDI+ started and the PNG encoder looked up, and takes
// each converted frame to its file.
//
// A frame is never written under its own name: it is saved to a new
// temporary file in the same folder, and that file is renamed over the
// frame's name only once the save succeeded. The name therefore only ever
// holds a complete PNG file, an earlier file there stays untouched until
// its replacement is complete, and a failed frame leaves nothing behind.
//
// The writer reaches GDI+, memory and the file system only through a
// FrameWriterPlatform: the real one in the plug-in, a fake in the tests.
#pragma once

#include <cstddef>
#include <cstdint>

#include "encode/FrameSaveResult.h"
#include "encode/FrameWriterPlatform.h"

// Which rename puts an export's frames in place. POSIX semantics replace a
// file that another program holds open, if it shares deletion; where the
// system knows no such rename, the plain replacing rename is kept.
enum class RenameChoice {
  posixUntried,  // POSIX semantics, and no frame has been put in place yet
  posix,         // a frame was put in place with POSIX semantics
  plain,         // the system knows none, or refuses it where the plain rename works
};

struct FrameWriter {
  const FrameWriterPlatform* platform = nullptr;
  int width = 0;
  int height = 0;
  bool gdiplusStarted = false;
  std::uintptr_t gdiplusToken = 0;
  bool encoderFound = false;
  EncoderClsid encoder{};
  // Learnt from the first frame put in place; frames are put in place one
  // at a time.
  RenameChoice rename = RenameChoice::posixUntried;
};

// A frame's temporary file from its creation to its end, held open by the
// platform's handle: put in place or removed, it is closed.
struct TemporaryFrameFile {
  void* file = nullptr;
};

// The ARGB buffer's byte count, width x height x 4 as a 32-bit signed count:
// false when that is negative or does not fit in 32 bits.
bool ArgbFrameByteCount(int width, int height, std::size_t* byteCount);

// Starts GDI+, looks up the PNG encoder and readies GDI+'s imaging, for
// frames of width x height. What is missing shows when a frame is saved:
// it fails as it would alone.
void OpenFrameWriter(FrameWriter* writer, const FrameWriterPlatform& platform, int width,
                     int height);

// Shuts GDI+ down; every bitmap of the writer is deleted by then.
void CloseFrameWriter(FrameWriter* writer);

// Frames can be saved beside each other: GDI+ and its encoder are there.
bool CanSaveFramesAtOnce(const FrameWriter& writer);

// Fixed zero-filled memory for one converted frame, or null.
void* AllocateFrameBuffer(const FrameWriter& writer, std::size_t byteCount);
void FreeFrameBuffer(const FrameWriter& writer, void* buffer);

// Makes a bitmap over the converted frame in `buffer` (null when none
// could be had), saves it as a new temporary file in the folder of
// `framePath` and deletes the bitmap; the buffer stays the caller's.
// Returns saved (the temporary file is then the caller's, to put in place
// or remove), bufferNotAllocated, bitmapNotCreated, encoderNotFound,
// temporaryFileNotCreated or saveFailed, each with its system error code;
// on a failure no temporary file is left. Frames can be saved on many
// threads at once.
FrameSaveOutcome SaveFrameToTemporaryFile(const FrameWriter& writer, void* buffer,
                                          const char16_t* framePath, TemporaryFrameFile* temporary);

// Renames the saved temporary file over the frame's name in one step. A
// rename that another program refuses for now (it holds the old file) is
// tried again after each of kRenamePausesMilliseconds; a folder or a
// read-only file at the name fails at once (obstacleAtName, with the
// writer's own code for each). The writer learns from the
// first frame put in place which rename this system has: one that answers
// that it knows no POSIX semantics, or (a network share) refuses them with
// access denied while the plain rename of the same file works at once,
// keeps the plain rename. An old file that another program holds refuses
// both, and is waited out. On a failure the temporary file is removed and
// the result is obstacleAtName or renameRefused, with the last rename's
// error code; the file that had the name, if any, is left as it was. One
// frame at a time.
FrameSaveOutcome PutFrameInPlace(FrameWriter* writer, TemporaryFrameFile* temporary,
                                 const char16_t* framePath);

// Removes a saved temporary file that is not to be put in place.
void RemoveTemporaryFrameFile(const FrameWriter& writer, TemporaryFrameFile* temporary);

// The rename that the writer keeps for its frames, once one is in place.
RenameChoice KeptRename(const FrameWriter& writer);
