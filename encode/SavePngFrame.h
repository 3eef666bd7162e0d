// One HF64 frame written as one PNG file through the GDI+ encoder.
#pragma once

#include <cstdint>

// How a frame write ended. A closed set: no other value is ever returned.
enum class FrameSaveResult : std::int32_t {
  saved = 1,                // the file was written
  nullArgument = -1,        // null frame or null path; nothing was done
  bufferNotAllocated = -2,  // the ARGB buffer could not be had, or would be too large
  bitmapNotCreated = -10,   // the GDI+ bitmap was not made
  encoderNotFound = -11,    // no encoder with the MIME type "image/png"
  saveFailed = -14,         // the file could not be written, or not put under its name
};

// What a result means, in a few words, for messages and test output.
const char* FrameSaveResultText(FrameSaveResult result);

// Converts the frame (width x height HF64 pixels, top row first) and saves
// it as exactly `path` (zero-terminated UTF-16): written to a temporary file
// beside it, then moved over the name, so that the name never holds a
// partial file. divideRgbByAlpha divides R, G and B by A before quantising.
FrameSaveResult SavePngFrame(const std::uint16_t* frame, int width, int height,
                             const char16_t* path, bool divideRgbByAlpha);
