// The cost of writing one 1920 x 1080 frame through GDI+, split into its
// parts: GDI+ start-up and shut-down, the buffer, the conversion, the
// encoder lookup and the save through the frame writer (bitmap made, saved
// into a temporary file, deleted, renamed), and a frame written alone
// through a writer of its own. A Windows program, run under Wine:
//   wine png_writer_bench.exe [repetitions] [output file]
// Timed with QueryPerformanceCounter over repeated runs of each part.
#include <windows.h>

#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "encode/ConvertFrameToArgb.h"
#include "encode/FindPngEncoder.h"
#include "encode/FrameWriter.h"
#include "encode/GdiplusFrameWriter.h"
#include "tests/support/SavePngFrameWith.h"

namespace {

constexpr int kWidth = 1920;
constexpr int kHeight = 1080;

double Now() {
  static const double ticksPerMillisecond = [] {
    LARGE_INTEGER frequency;
    QueryPerformanceFrequency(&frequency);
    return static_cast<double>(frequency.QuadPart) / 1000.0;
  }();
  LARGE_INTEGER counter;
  QueryPerformanceCounter(&counter);
  return static_cast<double>(counter.QuadPart) / ticksPerMillisecond;
}

// Runs `part` the given number of times and prints the spread in ms.
template <typename Part>
double Measure(const char* name, int repetitions, Part part) {
  std::vector<double> times;
  for (int i = 0; i < repetitions; ++i) {
    const double start = Now();
    part();
    times.push_back(Now() - start);
  }
  std::sort(times.begin(), times.end());
  double sum = 0;
  for (double t : times) sum += t;
  const double median = times[times.size() / 2];
  std::printf("  %-28s median %10.4f ms   min %10.4f   max %10.4f   mean %10.4f\n", name, median,
              times.front(), times.back(), sum / times.size());
  return median;
}

// Smooth gradients with an alpha ramp, as a rendered frame might be; or
// noise, the encoder's worst case.
// Binary16 patterns from 0x2000 (0.0078125) to 0x3C00 (1.0) rise
// monotonically, so a ramp over them is a smooth gradient.
std::uint16_t Ramp(int position, int length) {
  return static_cast<std::uint16_t>(0x2000 + position * 0x1C00 / (length - 1));
}

std::vector<std::uint16_t> MakeFrame(bool noise) {
  std::vector<std::uint16_t> frame(static_cast<std::size_t>(kWidth) * kHeight * 4);
  std::uint32_t state = 12345;
  for (int y = 0; y < kHeight; ++y) {
    for (int x = 0; x < kWidth; ++x) {
      std::uint16_t* pixel = &frame[(static_cast<std::size_t>(y) * kWidth + x) * 4];
      if (noise) {
        for (int c = 0; c < 4; ++c) {
          state = state * 1664525u + 1013904223u;
          pixel[c] = Ramp(static_cast<int>(state >> 20), 4096);
        }
      } else {
        pixel[0] = Ramp(x, kWidth);
        pixel[1] = Ramp(y, kHeight);
        pixel[2] = Ramp(x + y, kWidth + kHeight - 1);
        pixel[3] = Ramp(kHeight - 1 - y, kHeight);
      }
    }
  }
  return frame;
}

}  // namespace

int main(int argc, char** argv) {
  const int repetitions = argc > 1 ? std::max(1, std::atoi(argv[1])) : 20;
  std::u16string path = u"png-writer-bench.png";
  if (argc > 2) path.assign(argv[2], argv[2] + std::char_traits<char>::length(argv[2]));
  const FrameWriterPlatform& gdiplus = GdiplusFrameWriterPlatform();
  const std::size_t byteCount = static_cast<std::size_t>(kWidth) * kHeight * 4;

  std::printf("one %d x %d frame, %d repetitions of each part\n", kWidth, kHeight, repetitions);
  for (const bool noise : {false, true}) {
    const std::vector<std::uint16_t> frame = MakeFrame(noise);
    std::printf("%s frame:\n", noise ? "noise" : "gradient");

    double parts = 0;
    parts += Measure("GDI+ start-up + shut-down", repetitions, [&] {
      std::uintptr_t token = 0;
      if (gdiplus.startGdiplus(&token)) gdiplus.shutdownGdiplus(token);
    });
    parts += Measure("buffer alloc + free", repetitions,
                     [&] { gdiplus.freeFrameBuffer(gdiplus.allocateFrameBuffer(byteCount)); });
    // Each write gets fresh memory, whose pages are first touched by the
    // conversion; this line shows what that costs, the next one leaves it out.
    Measure("conversion, fresh buffer", repetitions, [&] {
      void* fresh = gdiplus.allocateFrameBuffer(byteCount);
      ConvertFrameToArgb(frame.data(), kWidth, kHeight, 1, static_cast<std::uint32_t*>(fresh));
      gdiplus.freeFrameBuffer(fresh);
    });
    void* buffer = gdiplus.allocateFrameBuffer(byteCount);
    parts += Measure("conversion", repetitions, [&] {
      ConvertFrameToArgb(frame.data(), kWidth, kHeight, 1, static_cast<std::uint32_t*>(buffer));
    });

    std::uintptr_t token = 0;
    if (!gdiplus.startGdiplus(&token)) {
      std::fprintf(stderr, "GDI+ did not start\n");
      return 1;
    }
    EncoderClsid encoder{};
    parts += Measure("encoder lookup", repetitions, [&] {
      if (!FindPngEncoder(gdiplus, &encoder)) std::fprintf(stderr, "no PNG encoder\n");
    });
    gdiplus.shutdownGdiplus(token);

    FrameWriter writer;
    OpenFrameWriter(&writer, gdiplus, kWidth, kHeight);
    parts += Measure("save (bitmap, temporary file, save, rename)", repetitions, [&] {
      TemporaryFrameFile temporary;
      if (SaveFrameToTemporaryFile(writer, buffer, path.c_str(), &temporary).result !=
              FrameSaveResult::saved ||
          PutFrameInPlace(&writer, &temporary, path.c_str()).result != FrameSaveResult::saved) {
        std::fprintf(stderr, "the save failed\n");
      }
    });
    CloseFrameWriter(&writer);
    gdiplus.freeFrameBuffer(buffer);

    Measure("one frame alone, whole", repetitions, [&] {
      if (SavePngFrameWith(gdiplus, frame.data(), kWidth, kHeight, path.c_str(), true).result !=
          FrameSaveResult::saved) {
        std::fprintf(stderr, "the frame was not written\n");
      }
    });
    std::printf("  %-28s median %10.4f ms\n", "sum of the parts", parts);
    WIN32_FILE_ATTRIBUTE_DATA file;
    if (GetFileAttributesExW(reinterpret_cast<const wchar_t*>(path.c_str()), GetFileExInfoStandard,
                             &file)) {
      std::printf("  file size %lu bytes\n", static_cast<unsigned long>(file.nFileSizeLow));
    }
  }
  return 0;
}
