// The host's export job record and the frame layout it hands over, as the
// plug-in reads them. Shared by the plug-in, its tests and our own host, so
// the layout is declared once and checked at compile time.
#pragma once

#include <cstddef>
#include <cstdint>

// Texts crossing the boundary are UTF-16. Portable code uses char16_t
// (Linux's wchar_t is 32 bits); on Windows it has the same representation
// as the wchar_t that Win32 takes.
using HostText = char16_t;

// The host's callbacks, as the record holds them. The export has its own
// types of the same signatures (export/ExportJob.h), so that the host's
// side compiles against the record alone; ReadOutputJob copies one into the
// other, which compiles only while they agree.
// getFrame(frame index, format code) -> the frame's pixels, or null.
using HostGetFrameCallback = void* (*)(int frameIndex, std::uint32_t formatCode);
// isAborted() -> true once the user has cancelled the export.
using HostIsAbortedCallback = bool (*)();
// reportProgress(current index, total); the plug-in ignores the answer.
using HostReportProgressCallback = bool (*)(int currentIndex, int total);

// The format code with which getFrame is asked for HF64 frames: its bytes
// in memory spell "HF64".
inline constexpr std::uint32_t kHostFrameFormatHf64 = 0x34364648;

// One HF64 pixel: four little-endian binary16 values; rows are adjacent,
// top row first, so a frame is width x height x 8 bytes.
inline constexpr std::size_t kHf64BytesPerPixel = 8;
inline constexpr std::size_t kHf64WordsPerPixel = 4;

// The host owns this record and defines everything the plug-in does not read;
// those parts are kept only as padding of the right size.
struct OutputJob {
  std::int32_t hostReserved00;
  std::int32_t width;   // frame width in pixels
  std::int32_t height;  // frame height in pixels
  std::int32_t hostReserved0C;
  std::int32_t hostReserved10;
  std::int32_t frameCount;  // number of frames
  std::uint8_t hostReserved18[0x10];
  const HostText* savePath;  // zero-terminated save path chosen by the user
  HostGetFrameCallback getFrame;
  void* hostReserved38;
  HostIsAbortedCallback isAborted;
  HostReportProgressCallback reportProgress;
};

static_assert(sizeof(bool) == 1, "the host's booleans are one byte");
static_assert(sizeof(HostText) == 2);
static_assert(sizeof(void*) == 8, "the host and the plug-in are 64-bit");
static_assert(offsetof(OutputJob, width) == 0x04 && sizeof(OutputJob::width) == 4);
static_assert(offsetof(OutputJob, height) == 0x08 && sizeof(OutputJob::height) == 4);
static_assert(offsetof(OutputJob, frameCount) == 0x14 && sizeof(OutputJob::frameCount) == 4);
static_assert(offsetof(OutputJob, savePath) == 0x28 && sizeof(OutputJob::savePath) == 8);
static_assert(offsetof(OutputJob, getFrame) == 0x30 && sizeof(OutputJob::getFrame) == 8);
static_assert(offsetof(OutputJob, isAborted) == 0x40 && sizeof(OutputJob::isAborted) == 8);
static_assert(offsetof(OutputJob, reportProgress) == 0x48 &&
              sizeof(OutputJob::reportProgress) == 8);
static_assert(sizeof(OutputJob) >= 0x50);
