#include "host/core/PreloadedFrames.h"

#include <limits>
#include <new>

#include "host/core/JsonText.h"
#include "host/core/MessageText.h"
#include "plugin/OutputJob.h"

std::u16string PreloadFiguresText(const PreloadFigures& figures) {
  return CountText(figures.frames, u"frame") + u" (" + MebibyteText(figures.bytes) + u") in " +
         FixedText(figures.seconds, 3) + u" s";
}

std::string PreloadFiguresJson(const PreloadFigures& figures, int depth) {
  JsonObject object(depth);
  object.Add("frames", JsonNumber(figures.frames));
  object.Add("bytes", JsonNumber(figures.bytes));
  object.Add("seconds", JsonNumber(figures.seconds));
  return object.Close();
}

PreloadSize CheckPreloadSize(int frameCount, int width, int height, std::uint64_t freeBytes,
                             std::u16string_view advice) {
  PreloadSize size;
  // At most a million frames of 64 Mpixels: 2^49 bytes, far from overflowing.
  size.bytes = static_cast<std::uint64_t>(frameCount < 0 ? 0 : frameCount) *
               static_cast<std::uint64_t>(width < 0 ? 0 : width) *
               static_cast<std::uint64_t>(height < 0 ? 0 : height) * kHf64BytesPerPixel;
  const std::uint64_t limit = freeBytes / 4 * 3 + freeBytes % 4 * 3 / 4;
  size.fits = size.bytes <= limit;
  if (!size.fits)
    size.error = u"cannot preload " + CountText(frameCount, u"frame") + u" of " +
                 DecimalText(width) + u" x " + DecimalText(height) + u": they need " +
                 MebibyteText(size.bytes) + u", more than the " + MebibyteText(limit) +
                 u" (three quarters of the free memory) that preloading may take; " +
                 std::u16string(advice);
  return size;
}

bool PreloadedFrames::Allocate(int frameCount, std::uint64_t frameBytes) {
  words_.reset();
  frameBytes_ = 0;
  frameCount_ = 0;
  if (frameCount < 0 || frameBytes % sizeof(std::uint16_t) != 0) return false;
  if (frameCount == 0 || frameBytes == 0) return true;
  const std::uint64_t bytes = frameBytes * static_cast<std::uint64_t>(frameCount);
  if (frameBytes > std::numeric_limits<std::size_t>::max() / static_cast<unsigned>(frameCount))
    return false;
  // Not value-initialised: every frame is filled before the export, and
  // zeroing would touch the whole block once more for nothing.
  words_.reset(new (std::nothrow) std::uint16_t[bytes / sizeof(std::uint16_t)]);
  if (!words_) return false;
  frameBytes_ = frameBytes;
  frameCount_ = frameCount;
  return true;
}

std::uint16_t* PreloadedFrames::Frame(int index) const {
  if (index < 0 || index >= frameCount_) return nullptr;
  return words_.get() + static_cast<std::uint64_t>(index) * (frameBytes_ / sizeof(std::uint16_t));
}
