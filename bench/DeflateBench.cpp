// How long zlib takes to compress 1920 x 1080 RGBA frames as a PNG
// encoder's image data, the way both Wine's GDI+ (through the libpng inside
// windowscodecs.dll) and ffmpeg's PNG writer do it for these frames: a
// filter byte of 0 before each row, level 6, a 15-bit window, memory level
// 8, the default strategy, one row a call, 8 KiB of output at a time.
//
// Built twice from this file. As a Windows program run under Wine it takes
// deflate from the zlib1.dll that windowscodecs.dll itself imports; built
// natively it links Debian's libz, the one ffmpeg uses. The calls and the
// bytes out are the same, so the two times differ only by the build of
// zlib: that is the share of the plug-in's gap to ffmpeg that is Wine's.
// With more than one thread, the frames are shared out as the export's
// workers share them, in one process, as a ceiling for frame-parallel
// encoding on the machine.
//   deflate_bench FRAMES.rgba [frames] [threads]
#include <zlib.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <thread>
#include <vector>

#ifdef _WIN32
#include <windows.h>
#endif

namespace {

constexpr int kWidth = 1920;
constexpr int kHeight = 1080;
constexpr std::size_t kRowBytes = static_cast<std::size_t>(kWidth) * 4;

struct Zlib {
  decltype(&deflateInit2_) init;
  decltype(&deflate) compress;
  decltype(&deflateEnd) end;
};

bool FindZlib(Zlib* zlib) {
#ifdef _WIN32
  // The zlib that GDI+'s PNG encoder gets: the module windowscodecs.dll
  // loaded, whichever file that is. Windows' own codecs import none.
  if (LoadLibraryW(L"windowscodecs.dll") == nullptr) return false;
  const HMODULE module = GetModuleHandleW(L"zlib1.dll");
  if (module == nullptr) return false;
  zlib->init = reinterpret_cast<decltype(&deflateInit2_)>(
      reinterpret_cast<void*>(GetProcAddress(module, "deflateInit2_")));
  zlib->compress = reinterpret_cast<decltype(&deflate)>(
      reinterpret_cast<void*>(GetProcAddress(module, "deflate")));
  zlib->end = reinterpret_cast<decltype(&deflateEnd)>(
      reinterpret_cast<void*>(GetProcAddress(module, "deflateEnd")));
  return zlib->init != nullptr && zlib->compress != nullptr && zlib->end != nullptr;
#else
  *zlib = Zlib{&deflateInit2_, &deflate, &deflateEnd};
  return true;
#endif
}

// Compresses one frame; returns the compressed size, or -1 if zlib fails.
long DeflateFrame(const Zlib& zlib, const unsigned char* pixels, std::vector<unsigned char>* row) {
  z_stream stream{};
  if (zlib.init(&stream, Z_DEFAULT_COMPRESSION, Z_DEFLATED, 15, 8, Z_DEFAULT_STRATEGY, ZLIB_VERSION,
                static_cast<int>(sizeof stream)) != Z_OK) {
    return -1;
  }
  unsigned char out[8192];
  long written = 0;
  int status = Z_OK;
  for (int y = 0; y < kHeight && (status == Z_OK || status == Z_BUF_ERROR); ++y) {
    (*row)[0] = 0;
    std::memcpy(row->data() + 1, pixels + y * kRowBytes, kRowBytes);
    stream.next_in = row->data();
    stream.avail_in = static_cast<uInt>(row->size());
    const int flush = y == kHeight - 1 ? Z_FINISH : Z_NO_FLUSH;
    // Z_BUF_ERROR says only that a call had nothing more to give; the last
    // row goes on until the stream's end.
    do {
      stream.next_out = out;
      stream.avail_out = sizeof out;
      status = zlib.compress(&stream, flush);
      written += static_cast<long>(sizeof out - stream.avail_out);
    } while (status == Z_OK &&
             (flush == Z_FINISH || stream.avail_out == 0 || stream.avail_in != 0));
  }
  zlib.end(&stream);
  return status == Z_STREAM_END ? written : -1;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc < 2) {
    std::fprintf(stderr, "usage: deflate_bench FRAMES.rgba [frames] [threads]\n");
    return 2;
  }
  const int frames = argc > 2 ? std::max(1, std::atoi(argv[2])) : 60;
  const int threads = argc > 3 ? std::max(1, std::atoi(argv[3])) : 1;
  Zlib zlib{};
  if (!FindZlib(&zlib)) {
    std::fprintf(stderr, "deflate_bench: windowscodecs.dll has no zlib1.dll here\n");
    return 1;
  }
  // Every frame is in memory before the first is compressed, as the
  // plug-in's are, so that only deflate is timed.
  const std::size_t frameBytes = kRowBytes * kHeight;
  std::vector<unsigned char> pixels(frameBytes * frames);
  std::FILE* file = std::fopen(argv[1], "rb");
  if (file == nullptr || std::fread(pixels.data(), 1, pixels.size(), file) != pixels.size()) {
    std::fprintf(stderr, "deflate_bench: %s does not hold %d frames\n", argv[1], frames);
    return 1;
  }
  std::fclose(file);

  // The threads take the frames one after another, as the export's
  // workers do; each frame's own time is summed beside the wall time.
  std::atomic<int> nextFrame{0};
  std::atomic<long long> bytes{0};
  std::atomic<long long> frameNanoseconds{0};
  std::atomic<bool> failed{false};
  const auto compressFrames = [&] {
    std::vector<unsigned char> row(kRowBytes + 1);
    for (int i = nextFrame++; i < frames; i = nextFrame++) {
      const auto start = std::chrono::steady_clock::now();
      const long size = DeflateFrame(zlib, pixels.data() + frameBytes * i, &row);
      frameNanoseconds += std::chrono::duration_cast<std::chrono::nanoseconds>(
                              std::chrono::steady_clock::now() - start)
                              .count();
      if (size < 0) failed = true;
      bytes += size;
    }
  };
  const auto start = std::chrono::steady_clock::now();
  std::vector<std::thread> workers;
  for (int t = 0; t < threads; ++t) workers.emplace_back(compressFrames);
  for (std::thread& worker : workers) worker.join();
  const double seconds =
      std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
  if (failed) {
    std::fprintf(stderr, "deflate_bench: zlib failed\n");
    return 1;
  }
  std::printf("%d frames on %d threads: %.2f ms a frame, %.2f frames/s, %lld bytes in all\n",
              frames, threads, frameNanoseconds / 1e6 / frames, frames / seconds, bytes.load());
  return 0;
}
