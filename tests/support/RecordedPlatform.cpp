#include "tests/support/RecordedPlatform.h"

#include <mutex>

namespace {

struct RecordingState {
  const FrameWriterPlatform* platform = nullptr;
  std::vector<std::string> calls;
  int startups = 0, buffers = 0, bitmaps = 0, encoderLists = 0, files = 0;
};
struct Recording : RecordingState {
  std::mutex mutex;  // guards the state
};
Recording recording;

// Writes the call down, counts what it acquires (+1) or gives back (-1),
// and returns the platform to pass it on to.
const FrameWriterPlatform& Note(std::string call, int* held = nullptr, int change = 0) {
  const std::lock_guard lock(recording.mutex);
  recording.calls.push_back(std::move(call));
  if (held != nullptr) *held += change;
  return *recording.platform;
}

void Count(int* held, int change) {
  const std::lock_guard lock(recording.mutex);
  *held += change;
}

constexpr FrameWriterPlatform kRecorder = {
    .startGdiplus =
        [](std::uintptr_t* token) {
          const bool started = Note("GdiplusStartup").startGdiplus(token);
          if (started) Count(&recording.startups, 1);
          return started;
        },
    .shutdownGdiplus =
        [](std::uintptr_t token) {
          Note("GdiplusShutdown", &recording.startups, -1).shutdownGdiplus(token);
        },
    .allocateFrameBuffer =
        [](std::size_t byteCount) {
          void* const buffer =
              Note("GlobalAlloc " + std::to_string(byteCount)).allocateFrameBuffer(byteCount);
          if (buffer != nullptr) Count(&recording.buffers, 1);
          return buffer;
        },
    .freeFrameBuffer =
        [](void* buffer) { Note("GlobalFree", &recording.buffers, -1).freeFrameBuffer(buffer); },
    .createBitmap =
        [](int width, int height, int stride, std::int32_t format, void* scan0) {
          void* const bitmap =
              Note("CreateBitmap").createBitmap(width, height, stride, format, scan0);
          if (bitmap != nullptr) Count(&recording.bitmaps, 1);
          return bitmap;
        },
    .takeBitmapStatus =
        [](void* bitmap) { return Note("TakeBitmapStatus").takeBitmapStatus(bitmap); },
    .deleteBitmap =
        [](void* bitmap) { Note("DeleteBitmap", &recording.bitmaps, -1).deleteBitmap(bitmap); },
    .getEncoderListSize =
        [](std::uint32_t* count, std::uint32_t* byteSize) {
          Note("GetEncoderListSize").getEncoderListSize(count, byteSize);
        },
    .allocateEncoderList =
        [](std::size_t byteSize) {
          void* const block = Note("AllocateEncoderList").allocateEncoderList(byteSize);
          if (block != nullptr) Count(&recording.encoderLists, 1);
          return block;
        },
    .freeEncoderList =
        [](void* block) {
          Note("FreeEncoderList", &recording.encoderLists, -1).freeEncoderList(block);
        },
    .getEncoderList =
        [](std::uint32_t count, std::uint32_t byteSize, void* block) {
          return Note("GetImageEncoders").getEncoderList(count, byteSize, block);
        },
    .createTemporaryFile =
        [](const char16_t* path, void** file, std::uint32_t* systemError) {
          const NewFileResult result =
              Note("CreateTemporaryFile").createTemporaryFile(path, file, systemError);
          if (result == NewFileResult::created) {
            Count(&recording.files, 1);
          }
          return result;
        },
    .saveBitmapToFile =
        [](void* bitmap, void* file, const EncoderClsid* encoder, std::uint32_t* systemError) {
          return Note("Save").saveBitmapToFile(bitmap, file, encoder, systemError);
        },
    .lastingObstacleAt =
        [](const char16_t* path) { return Note("LastingObstacleAt").lastingObstacleAt(path); },
    .renameFileOver =
        [](void* file, const char16_t* path, bool posixSemantics, std::uint32_t* systemError) {
          return Note(posixSemantics ? "Rename POSIX" : "Rename plain")
              .renameFileOver(file, path, posixSemantics, systemError);
        },
    .closeFile = [](void* file) { Note("Close", &recording.files, -1).closeFile(file); },
    .pause =
        [](int milliseconds) { Note("Pause " + std::to_string(milliseconds)).pause(milliseconds); },
    .drawRandomNumber =
        [](std::uint32_t* number, std::uint32_t* systemError) {
          return recording.platform->drawRandomNumber(number, systemError);
        },
};

}  // namespace

const FrameWriterPlatform& RecordCallsTo(const FrameWriterPlatform& platform) {
  const std::lock_guard lock(recording.mutex);
  RecordingState fresh;
  fresh.platform = &platform;
  static_cast<RecordingState&>(recording) = fresh;
  return kRecorder;
}

std::vector<std::string> RecordedCalls() {
  const std::lock_guard lock(recording.mutex);
  return recording.calls;
}

std::string RecordedLeftovers() {
  const std::lock_guard lock(recording.mutex);
  std::string left;
  if (recording.startups != 0) left += "GDI+ left started; ";
  if (recording.buffers != 0) left += "a frame buffer left allocated; ";
  if (recording.bitmaps != 0) left += "a bitmap left undeleted; ";
  if (recording.encoderLists != 0) left += "an encoder list left allocated; ";
  if (recording.files != 0) left += "a temporary file left open; ";
  return left;
}
