// The frame writer's platform operations over the real GDI+ and kernel32.
// Windows only.
#pragma once

#include "encode/FrameWriterPlatform.h"

const FrameWriterPlatform& GdiplusFrameWriterPlatform();
