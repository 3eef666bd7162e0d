#include "encode/FrameWriter.h"

#include <limits>

#include "encode/FindPngEncoder.h"
#include "encode/RenamePauses.h"
#include "encode/TemporaryFramePath.h"
#include "naming/FrameNameReason.h"

namespace {

// Names that another file already has are skipped; this many in a row mean
// something else is wrong.
constexpr int kTemporaryNameAttempts = 64;

// Makes a new temporary file in the frame's folder. CREATE_NEW never opens
// an existing file, and the one handle, shared with nobody, keeps every
// other program away from it until it is closed.
FrameSaveOutcome CreateTemporaryFile(const FrameWriterPlatform& platform, const char16_t* framePath,
                                     TemporaryFrameFile* temporary) {
  char16_t temporaryPath[kTemporaryPathCapacity];
  for (int attempt = 0; attempt < kTemporaryNameAttempts; ++attempt) {
    // A name nobody can foresee: another program that may write into the
    // folder cannot make it first and so keep every frame out.
    std::uint32_t number = 0;
    std::uint32_t systemError = 0;
    if (!platform.drawRandomNumber(&number, &systemError)) {
      return {FrameSaveResult::temporaryFileNotCreated,
              systemError != 0 ? systemError : kErrorNotEnoughMemory};
    }
    if (!ComposeTemporaryPath(framePath, number, temporaryPath, kTemporaryPathCapacity)) {
      return {FrameSaveResult::temporaryFileNotCreated, kErrorFileNameExceedsRange};
    }
    switch (platform.createTemporaryFile(temporaryPath, &temporary->file, &systemError)) {
      case NewFileResult::created: return {};
      case NewFileResult::nameTaken: continue;
      case NewFileResult::failed: return {FrameSaveResult::temporaryFileNotCreated, systemError};
    }
  }
  return {FrameSaveResult::temporaryFileNotCreated, kErrorFileExists};
}

bool RefusedForNow(RenameResult result) {
  return result == RenameResult::accessDenied || result == RenameResult::sharingViolation;
}

// Our own refusal of a name that a rename could never take: Windows would
// refuse it for good, and Wine would replace a read-only file.
FrameSaveOutcome RefusalOfObstacle(LastingObstacle obstacle) {
  switch (obstacle) {
    case LastingObstacle::none: return {};
    case LastingObstacle::folder:
      return {FrameSaveResult::obstacleAtName, kErrorDirectoryNotSupported};
    case LastingObstacle::readOnlyFile:
      return {FrameSaveResult::obstacleAtName, kErrorFileReadOnly};
  }
  return {FrameSaveResult::obstacleAtName, kErrorDirectoryNotSupported};
}

// One try at the rename; *systemError is the last rename's error.
RenameResult RenameOver(const FrameWriterPlatform& platform, TemporaryFrameFile* temporary,
                        const char16_t* framePath, RenameChoice* choice,
                        std::uint32_t* systemError) {
  if (*choice == RenameChoice::plain) {
    return platform.renameFileOver(temporary->file, framePath, false, systemError);
  }
  const RenameResult posix = platform.renameFileOver(temporary->file, framePath, true, systemError);
  if (posix == RenameResult::renamed) *choice = RenameChoice::posix;
  const bool refusedWherePlainMayWork =
      posix == RenameResult::accessDenied && *choice == RenameChoice::posixUntried;
  if (posix != RenameResult::notSupported && !refusedWherePlainMayWork) return posix;
  const RenameResult plain =
      platform.renameFileOver(temporary->file, framePath, false, systemError);
  if (posix == RenameResult::notSupported || plain == RenameResult::renamed) {
    *choice = RenameChoice::plain;
  }
  return plain;
}

// Tries the rename again while another program refuses it for now; a
// lasting obstacle, found before any try, ends it at once.
FrameSaveOutcome RenameOverAfterPauses(const FrameWriterPlatform& platform,
                                       TemporaryFrameFile* temporary, const char16_t* framePath,
                                       RenameChoice* choice) {
  std::uint32_t systemError = 0;
  for (std::size_t tried = 0;; ++tried) {
    const FrameSaveOutcome obstacle = RefusalOfObstacle(platform.lastingObstacleAt(framePath));
    if (obstacle.result != FrameSaveResult::saved) return obstacle;
    const RenameResult result = RenameOver(platform, temporary, framePath, choice, &systemError);
    if (result == RenameResult::renamed) return {};
    if (!RefusedForNow(result) || tried == kRenamePausesMilliseconds.size()) {
      return {FrameSaveResult::renameRefused, systemError};
    }
    platform.pause(kRenamePausesMilliseconds[tried]);
  }
}

}  // namespace

// The product is taken in 64 bits, where it cannot overflow, and then held
// to the range.
bool ArgbFrameByteCount(int width, int height, std::size_t* byteCount) {
  const std::int64_t pixels = std::int64_t{width} * height;
  if (pixels < 0 || pixels > std::numeric_limits<std::int32_t>::max() / 4) return false;
  *byteCount = static_cast<std::size_t>(pixels * 4);
  return true;
}

void OpenFrameWriter(FrameWriter* writer, const FrameWriterPlatform& platform, int width,
                     int height) {
  *writer = FrameWriter{};
  writer->platform = &platform;
  writer->width = width;
  writer->height = height;
  writer->gdiplusStarted = platform.startGdiplus(&writer->gdiplusToken);
  writer->encoderFound = writer->gdiplusStarted && FindPngEncoder(platform, &writer->encoder);
  // GDI+ readies its imaging the first time a process makes a bitmap. That
  // happens here, once, on one thread: when every worker's first frame met
  // it at once, under Wine each of them waited three times as long as the
  // one set-up takes alone.
  if (writer->encoderFound) {
    std::uint32_t pixel = 0;
    void* const bitmap = platform.createBitmap(1, 1, 4, kPixelFormat32bppArgb, &pixel);
    if (bitmap != nullptr) platform.deleteBitmap(bitmap);
  }
}

void CloseFrameWriter(FrameWriter* writer) {
  if (writer->gdiplusStarted) writer->platform->shutdownGdiplus(writer->gdiplusToken);
  writer->gdiplusStarted = false;
}

bool CanSaveFramesAtOnce(const FrameWriter& writer) { return writer.encoderFound; }

void* AllocateFrameBuffer(const FrameWriter& writer, std::size_t byteCount) {
  return writer.platform->allocateFrameBuffer(byteCount);
}

void FreeFrameBuffer(const FrameWriter& writer, void* buffer) {
  writer.platform->freeFrameBuffer(buffer);
}

FrameSaveOutcome SaveFrameToTemporaryFile(const FrameWriter& writer, void* buffer,
                                          const char16_t* framePath,
                                          TemporaryFrameFile* temporary) {
  if (buffer == nullptr) return {FrameSaveResult::bufferNotAllocated, kErrorNotEnoughMemory};
  // Without GDI+ a frame ends where its bitmap would have been made.
  if (!writer.gdiplusStarted) return {FrameSaveResult::bitmapNotCreated, kErrorNotEnoughMemory};
  const FrameWriterPlatform& platform = *writer.platform;

  // The bitmap reads the buffer in place, top row first. The stride wraps
  // as a 32-bit value would only when the height is 0, and GDI+ refuses an
  // empty bitmap whatever the stride.
  const int stride = static_cast<int>(static_cast<std::uint32_t>(writer.width) * 4u);
  void* const bitmap =
      platform.createBitmap(writer.width, writer.height, stride, kPixelFormat32bppArgb, buffer);
  if (bitmap == nullptr) return {FrameSaveResult::bitmapNotCreated, kErrorNotEnoughMemory};

  FrameSaveOutcome outcome;
  // An encoder not found at the start is looked for again, and not found,
  // once the bitmap is made, as a frame written alone does.
  EncoderClsid encoder = writer.encoder;
  std::uint32_t systemError = 0;
  if (platform.takeBitmapStatus(bitmap) != kGdiplusOk) {
    outcome = {FrameSaveResult::bitmapNotCreated, kErrorNotEnoughMemory};
  } else if (!writer.encoderFound && !FindPngEncoder(platform, &encoder)) {
    outcome = {FrameSaveResult::encoderNotFound, kErrorNotFound};
  } else {
    outcome = CreateTemporaryFile(platform, framePath, temporary);
    if (outcome.result == FrameSaveResult::saved &&
        platform.saveBitmapToFile(bitmap, temporary->file, &encoder, &systemError) != kGdiplusOk) {
      // Whatever part of the file the save wrote goes with it. GDI+ may
      // fail with no system call failing, as when its encoder does.
      RemoveTemporaryFrameFile(writer, temporary);
      outcome = {FrameSaveResult::saveFailed, systemError != 0 ? systemError : kErrorWriteFault};
    }
  }
  platform.deleteBitmap(bitmap);
  return outcome;
}

FrameSaveOutcome PutFrameInPlace(FrameWriter* writer, TemporaryFrameFile* temporary,
                                 const char16_t* framePath) {
  const FrameSaveOutcome outcome =
      RenameOverAfterPauses(*writer->platform, temporary, framePath, &writer->rename);
  // Renamed, the file keeps its name; otherwise it is still marked for
  // deletion and goes as it is closed.
  RemoveTemporaryFrameFile(*writer, temporary);
  return outcome;
}

void RemoveTemporaryFrameFile(const FrameWriter& writer, TemporaryFrameFile* temporary) {
  writer.platform->closeFile(temporary->file);
  temporary->file = nullptr;
}

RenameChoice KeptRename(const FrameWriter& writer) { return writer.rename; }
