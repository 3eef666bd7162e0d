#include "tests/support/SavePngFrameWith.h"

#include "encode/ConvertFrameToArgb.h"

FrameSaveOutcome WriteOneFrame(FrameWriter* writer, const std::uint16_t* frame,
                               const char16_t* path, bool divideRgbByAlpha) {
  std::size_t byteCount = 0;
  void* const buffer = ArgbFrameByteCount(writer->width, writer->height, &byteCount)
                           ? AllocateFrameBuffer(*writer, byteCount)
                           : nullptr;
  if (buffer != nullptr) {
    ConvertFrameToArgb(frame, writer->width, writer->height, divideRgbByAlpha,
                       static_cast<std::uint32_t*>(buffer));
  }
  TemporaryFrameFile temporary;
  FrameSaveOutcome outcome = SaveFrameToTemporaryFile(*writer, buffer, path, &temporary);
  if (outcome.result == FrameSaveResult::saved) outcome = PutFrameInPlace(writer, &temporary, path);
  // The bitmap that read the buffer is deleted by now.
  if (buffer != nullptr) FreeFrameBuffer(*writer, buffer);
  return outcome;
}

FrameSaveOutcome SavePngFrameWith(const FrameWriterPlatform& platform, const std::uint16_t* frame,
                                  int width, int height, const char16_t* path,
                                  bool divideRgbByAlpha) {
  FrameWriter writer;
  OpenFrameWriter(&writer, platform, width, height);
  const FrameSaveOutcome outcome = WriteOneFrame(&writer, frame, path, divideRgbByAlpha);
  CloseFrameWriter(&writer);
  return outcome;
}
