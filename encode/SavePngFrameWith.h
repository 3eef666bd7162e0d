// The PNG frame writer's steps over a given set of platform operations.
//
// A frame is never written under its own name: it is saved to a new
// temporary file in the same folder, and that file is moved over the
// frame's name only once the save succeeded. The name therefore only ever
// holds a complete PNG file, an earlier file there stays untouched until
// its replacement is complete, and a failed frame leaves nothing behind.
#pragma once

#include <cstddef>
#include <cstdint>

#include "encode/FrameWriterPlatform.h"
#include "encode/SavePngFrame.h"

// SavePngFrame against `platform`; the Windows build's SavePngFrame passes
// the GDI+ operations.
FrameSaveResult SavePngFrameWith(const FrameWriterPlatform& platform, const std::uint16_t* frame,
                                 int width, int height, const char16_t* path,
                                 bool divideRgbByAlpha);

// The ARGB buffer's byte count, width x height x 4 as a 32-bit signed count:
// false when that is negative or does not fit in 32 bits.
bool ArgbFrameByteCount(int width, int height, std::size_t* byteCount);

// The writer's second half, for a buffer that already holds the converted
// frame, with GDI+ started by the caller: makes the bitmap over the buffer,
// saves it as a new temporary file in the folder of `framePath`, whose path
// goes to `temporaryPath` (kTemporaryPathCapacity characters), and deletes
// the bitmap. With a null `encoder` the PNG encoder is looked up once the
// bitmap is made, as SavePngFrame does; a caller that writes many frames
// looks it up once and passes it. The buffer stays the caller's. Returns
// saved (the temporary file is then the caller's, to put in place or
// remove), bitmapNotCreated, encoderNotFound or saveFailed; on a failure no
// temporary file is left.
FrameSaveResult SaveArgbBufferToTemporaryFile(const FrameWriterPlatform& platform, void* buffer,
                                              int width, int height, const char16_t* framePath,
                                              const EncoderClsid* encoder, char16_t* temporaryPath);

// Moves the saved temporary file over the frame's name in one step. On a
// failure the temporary file is removed and the result is saveFailed; the
// file that had the name, if any, is left as it was.
FrameSaveResult PutTemporaryFileInPlace(const FrameWriterPlatform& platform,
                                        const char16_t* temporaryPath, const char16_t* framePath);

// Removes a saved temporary file that is not to be put in place.
void RemoveTemporaryFile(const FrameWriterPlatform& platform, const char16_t* temporaryPath);
