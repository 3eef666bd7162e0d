#include "encode/SavePngFrameWith.h"

#include <limits>

#include "encode/ConvertFrameToArgb.h"
#include "encode/FindPngEncoder.h"

namespace {

// The buffer's byte count, width x height x 4 as a 32-bit signed count:
// false when that is negative or does not fit in 32 bits. The product is
// taken in 64 bits, where it cannot overflow, and then held to the range.
bool FrameBufferByteCount(int width, int height, std::size_t* byteCount) {
  const std::int64_t pixels = std::int64_t{width} * height;
  if (pixels < 0 || pixels > std::numeric_limits<std::int32_t>::max() / 4) return false;
  *byteCount = static_cast<std::size_t>(pixels * 4);
  return true;
}

}  // namespace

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
  if (FrameBufferByteCount(width, height, &byteCount)) {
    buffer = platform.allocateFrameBuffer(byteCount);
  }
  if (buffer == nullptr) {
    if (gdiplusStarted) platform.shutdownGdiplus(token);
    return FrameSaveResult::bufferNotAllocated;
  }

  ConvertFrameToArgb(frame, width, height, divideRgbByAlpha, static_cast<std::uint32_t*>(buffer));

  // The bitmap reads the buffer in place, top row first. The stride wraps
  // as a 32-bit value would only when the height is 0, and GDI+ refuses an
  // empty bitmap whatever the stride.
  const int stride = static_cast<int>(static_cast<std::uint32_t>(width) * 4u);
  void* bitmap = nullptr;
  if (gdiplusStarted) {
    bitmap = platform.createBitmap(width, height, stride, kPixelFormat32bppArgb, buffer);
  }

  FrameSaveResult result = FrameSaveResult::saved;
  if (bitmap == nullptr || platform.takeBitmapStatus(bitmap) != kGdiplusOk) {
    result = FrameSaveResult::bitmapNotCreated;
  } else {
    EncoderClsid encoder{};
    if (!FindPngEncoder(platform, &encoder)) {
      result = FrameSaveResult::encoderNotFound;
    } else if (platform.saveBitmap(bitmap, path, &encoder) != kGdiplusOk) {
      result = FrameSaveResult::saveFailed;
    }
  }

  // Reverse order of acquisition: the bitmap reads the buffer, and no GDI+
  // object may outlive the shut-down.
  if (bitmap != nullptr) platform.deleteBitmap(bitmap);
  platform.freeFrameBuffer(buffer);
  if (gdiplusStarted) platform.shutdownGdiplus(token);
  return result;
}
