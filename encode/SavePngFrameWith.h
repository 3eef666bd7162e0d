// The PNG frame writer's steps over a given set of platform operations.
#pragma once

#include <cstdint>

#include "encode/FrameWriterPlatform.h"
#include "encode/SavePngFrame.h"

// SavePngFrame against `platform`; the Windows build's SavePngFrame passes
// the GDI+ operations.
FrameSaveResult SavePngFrameWith(const FrameWriterPlatform& platform, const std::uint16_t* frame,
                                 int width, int height, const char16_t* path,
                                 int divideRgbByAlpha);
