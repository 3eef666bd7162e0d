// The PNG frame writer's steps over a given set of platform operations.
#pragma once

#include <cstddef>
#include <cstdint>

#include "encode/FrameWriterPlatform.h"
#include "encode/SavePngFrame.h"

// SavePngFrame against `platform`; the Windows build's SavePngFrame passes
// the GDI+ operations.
FrameSaveResult SavePngFrameWith(const FrameWriterPlatform& platform, const std::uint16_t* frame,
                                 int width, int height, const char16_t* path,
                                 int divideRgbByAlpha);

// The ARGB buffer's byte count, width x height x 4 as a 32-bit signed count:
// false when that is negative or does not fit in 32 bits.
bool ArgbFrameByteCount(int width, int height, std::size_t* byteCount);

// The writer's second half, for a buffer that already holds the converted
// frame, with GDI+ started by the caller: makes the bitmap over the buffer,
// saves it at `path` and deletes it. With a null `encoder` the PNG encoder
// is looked up once the bitmap is made, as SavePngFrame does; a caller that
// writes many frames looks it up once and passes it. The buffer stays the
// caller's. Returns saved, bitmapNotCreated, encoderNotFound or saveFailed.
FrameSaveResult SaveArgbBufferWith(const FrameWriterPlatform& platform, void* buffer, int width,
                                   int height, const char16_t* path,
                                   const EncoderClsid* encoder);
