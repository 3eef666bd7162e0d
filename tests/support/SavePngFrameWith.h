// One frame written alone, from start to end, out of the frame writer's
// public steps: a buffer of its own, the conversion, the save into a
// temporary file and the rename, then the buffer freed. The reference
// export writes each of its frames so; a frame written through its own
// writer (SavePngFrameWith) starts GDI+ and looks the encoder up for itself.
#pragma once

#include <cstdint>

#include "encode/FrameSaveResult.h"
#include "encode/FrameWriter.h"
#include "encode/FrameWriterPlatform.h"

// Writes the HF64 frame (writer's width x height pixels, top row first;
// not null) as exactly `path` through the open writer, which keeps what
// it learns of the renames for the frames after it.
FrameSaveOutcome WriteOneFrame(FrameWriter* writer, const std::uint16_t* frame,
                               const char16_t* path, bool divideRgbByAlpha);

// WriteOneFrame through a writer opened and closed for this frame alone.
FrameSaveOutcome SavePngFrameWith(const FrameWriterPlatform& platform, const std::uint16_t* frame,
                                  int width, int height, const char16_t* path,
                                  bool divideRgbByAlpha);
