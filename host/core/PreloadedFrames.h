// --preload: every frame of an export made or read into memory before the
// plug-in is called, so that getFrame only hands out a pointer, as an editor
// serving frames from its cache does. The time inside the plug-in is then
// the plug-in's own, not the host's rendering or reading.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <string_view>

struct PreloadSize {
  bool fits = false;
  std::uint64_t bytes = 0;  // all the frames together
  std::u16string error;     // why they cannot be preloaded, when they do not fit
};

// Whether frameCount frames of width x height HF64 pixels may be preloaded
// with freeBytes of physical memory free: they may take three quarters of
// it. The rest is for the plug-in's frames in flight and its encoders, and
// for the system: frames that crowd those out get paged out again (or, on
// Linux under Wine, the process killed) and the export would measure that.
// The error ends with `advice`, what to do instead.
inline constexpr std::u16string_view kExportPreloadAdvice =
    u"export fewer frames, or without --preload";
PreloadSize CheckPreloadSize(int frameCount, int width, int height, std::uint64_t freeBytes,
                             std::u16string_view advice = kExportPreloadAdvice);

// What a preload took, for the summaries of export and bench.
struct PreloadFigures {
  int frames = 0;
  std::uint64_t bytes = 0;
  double seconds = 0;  // making or reading them, before the export
};
// "5 frames (2.0 MiB) in 0.250 s", for the prose.
std::u16string PreloadFiguresText(const PreloadFigures& figures);
// The same as a JSON object {frames, bytes, seconds} at depth `depth`.
std::string PreloadFiguresJson(const PreloadFigures& figures, int depth);

// The frames, back to back in one block.
class PreloadedFrames {
 public:
  // Takes the memory for frameCount frames of frameBytes bytes each, not
  // yet filled; false, holding nothing, when it cannot be had.
  bool Allocate(int frameCount, std::uint64_t frameBytes);

  // Frame index's pixels; null outside 0 to FrameCount() - 1.
  std::uint16_t* Frame(int index) const;
  int FrameCount() const { return frameCount_; }
  std::uint64_t Bytes() const { return frameBytes_ * static_cast<std::uint64_t>(frameCount_); }

 private:
  std::unique_ptr<std::uint16_t[]> words_;
  std::uint64_t frameBytes_ = 0;
  int frameCount_ = 0;
};
