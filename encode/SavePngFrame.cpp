// The frame writer over the real GDI+, global memory and file system.
#include "encode/SavePngFrame.h"

#include "encode/GdiplusFrameWriter.h"
#include "encode/SavePngFrameWith.h"

FrameSaveResult SavePngFrame(const std::uint16_t* frame, int width, int height,
                             const char16_t* path, bool divideRgbByAlpha) {
  return SavePngFrameWith(GdiplusFrameWriterPlatform(), frame, width, height, path,
                          divideRgbByAlpha);
}
