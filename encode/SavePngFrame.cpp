#include "encode/SavePngFrameWith.h"

#include <limits>

#include "encode/ConvertFrameToArgb.h"
#include "encode/FindPngEncoder.h"

// The product is taken in 64 bits, where it cannot overflow, and then held
// to the range.
bool ArgbFrameByteCount(int width, int height, std::size_t* byteCount) {
  const std::int64_t pixels = std::int64_t{width} * height;
  if (pixels < 0 || pixels > std::numeric_limits<std::int32_t>::max() / 4) return false;
  *byteCount = static_cast<std::size_t>(pixels * 4);
  return true;
}

FrameSaveResult SaveArgbBufferWith(const FrameWriterPlatform& platform, void* buffer, int width,
                                   int height, const char16_t* path,
                                   const EncoderClsid* encoder) {
  // The bitmap reads the buffer in place, top row first. The stride wraps
  // as a 32-bit value would only when the height is 0, and GDI+ refuses an
  // empty bitmap whatever the stride.
  const int stride = static_cast<int>(static_cast<std::uint32_t>(width) * 4u);
  void* const bitmap =
      platform.createBitmap(width, height, stride, kPixelFormat32bppArgb, buffer);
  if (bitmap == nullptr) return FrameSaveResult::bitmapNotCreated;

  FrameSaveResult result = FrameSaveResult::saved;
  EncoderClsid foundEncoder{};
  if (platform.takeBitmapStatus(bitmap) != kGdiplusOk) {
    result = FrameSaveResult::bitmapNotCreated;
  } else if (encoder == nullptr && !FindPngEncoder(platform, &foundEncoder)) {
    result = FrameSaveResult::encoderNotFound;
  } else if (platform.saveBitmap(bitmap, path, encoder ? encoder : &foundEncoder) != kGdiplusOk) {
    result = FrameSaveResult::saveFailed;
  }
  platform.deleteBitmap(bitmap);
  return result;
}

FrameSaveResult SavePngFrameWith(const FrameWriterPlatform& platform, const std::uint16_t* frame,
                                 int width, int height, const char16_t* path,
                                 int divideRgbByAlpha) {
  if (frame == nullptr || path == nullptr) return FrameSaveResult::nullArgument;

  // A failed start-up leaves no token: GDI+ is then neither called nor
  // shut down, and the frame ends where the bitmap would have been made.
  std::uintptr_t token = 0;
  const bool gdiplusStarted = platform.startGdiplus(&token);

  std::size_t byteCount = 0;
  void* buffer = nullptr;
  if (ArgbFrameByteCount(width, height, &byteCount)) {
    buffer = platform.allocateFrameBuffer(byteCount);
  }
  if (buffer == nullptr) {
    if (gdiplusStarted) platform.shutdownGdiplus(token);
    return FrameSaveResult::bufferNotAllocated;
  }

  ConvertFrameToArgb(frame, width, height, divideRgbByAlpha, static_cast<std::uint32_t*>(buffer));

  const FrameSaveResult result =
      gdiplusStarted ? SaveArgbBufferWith(platform, buffer, width, height, path, nullptr)
                     : FrameSaveResult::bitmapNotCreated;

  // Reverse order of acquisition: the bitmap (deleted above) reads the
  // buffer, and no GDI+ object may outlive the shut-down.
  platform.freeFrameBuffer(buffer);
  if (gdiplusStarted) platform.shutdownGdiplus(token);
  return result;
}
