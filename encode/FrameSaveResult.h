// How writing one frame ended: the frame writer's result codes, and the
// system error code that goes with each failure.
#pragma once

#include <cstdint>

// A closed set: no other value is ever returned. The numbers are fixed: a
// host may show them.
enum class FrameSaveResult : std::int32_t {
  saved = 1,                      // the file was written
  bufferNotAllocated = -2,        // the ARGB buffer could not be had, or would be too large
  bitmapNotCreated = -10,         // the GDI+ bitmap was not made
  encoderNotFound = -11,          // no encoder with the MIME type "image/png"
  saveFailed = -14,               // the save into the temporary file, or its flush, failed
  temporaryFileNotCreated = -15,  // no temporary file could be made beside the frame's name
  obstacleAtName = -16,           // a folder or a read-only file stands at the frame's name
  renameRefused = -17,            // the rename over the name failed, or was refused past the pauses
};

// The Windows error codes that the writer gives for its own failures,
// where no system call gave one. A host may read them; they mean what
// Windows means by them.
inline constexpr std::uint32_t kErrorNotEnoughMemory = 8;          // ERROR_NOT_ENOUGH_MEMORY
inline constexpr std::uint32_t kErrorWriteFault = 29;              // ERROR_WRITE_FAULT
inline constexpr std::uint32_t kErrorFileExists = 80;              // ERROR_FILE_EXISTS
inline constexpr std::uint32_t kErrorDirectoryNotSupported = 336;  // ERROR_DIRECTORY_NOT_SUPPORTED
inline constexpr std::uint32_t kErrorNotFound = 1168;              // ERROR_NOT_FOUND
inline constexpr std::uint32_t kErrorFileReadOnly = 6009;          // ERROR_FILE_READ_ONLY

// A writer's step as it ended: the result and, for a failure, the system
// error code that the failing call gave or the writer's own code above;
// never 0 for a failure, 0 when saved.
struct FrameSaveOutcome {
  FrameSaveResult result = FrameSaveResult::saved;
  std::uint32_t systemError = 0;
  bool operator==(const FrameSaveOutcome&) const = default;
};

// What a result means, in a few words, for messages and test output.
const char* FrameSaveResultText(FrameSaveResult result);
