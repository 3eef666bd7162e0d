// Frame conversion speed against the memory limit: every kernel, on frames
// that are rotated through a pool larger than the last-level cache, so each
// conversion reads its frame from memory as an export does.
#include <benchmark/benchmark.h>
#include <emmintrin.h>
#include <unistd.h>

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <string>
#include <vector>

#include "encode/ConvertKernels.h"

namespace {

enum class Content { opaque, softAlpha };

struct FrameSize {
  int width, height;
};

// Frames of one size and content, laid out one after another.
struct FramePool {
  FrameSize size{0, 0};
  Content content = Content::opaque;
  std::size_t frameCount = 0;
  std::vector<std::uint16_t> input;
  std::vector<std::uint32_t> output;
};

std::size_t LastLevelCacheBytes() {
  const long l3 = sysconf(_SC_LEVEL3_CACHE_SIZE);
  if (l3 > 0) return static_cast<std::size_t>(l3);
  return std::size_t{64} << 20;
}

// A fixed xorshift sequence: the same frames every run.
std::uint32_t NextRandom(std::uint32_t& state) {
  state ^= state << 13;
  state ^= state >> 17;
  state ^= state << 5;
  return state;
}

// Opaque: colours in [0, 1] under alpha 1.0. Soft alpha: alphas from about
// 0.008 to just below 1, none exactly 0 or 1, colours no larger than alpha.
std::vector<std::uint16_t> MakeFrame(FrameSize size, Content content) {
  const std::size_t pixelCount = static_cast<std::size_t>(size.width) * size.height;
  std::vector<std::uint16_t> frame(pixelCount * 4);
  std::uint32_t state = 2463534242u;
  for (std::size_t i = 0; i < pixelCount; ++i) {
    std::uint32_t alpha = 0x3C00;
    if (content == Content::softAlpha) alpha = 0x2000 + NextRandom(state) % (0x3BFF - 0x2000 + 1);
    for (int channel = 0; channel < 3; ++channel) {
      frame[i * 4 + channel] = static_cast<std::uint16_t>(NextRandom(state) % (alpha + 1));
    }
    frame[i * 4 + 3] = static_cast<std::uint16_t>(alpha);
  }
  return frame;
}

// Enough frames that input and output together span twice the last-level
// cache; every page is touched before timing starts.
FramePool& PoolFor(FrameSize size, Content content) {
  static FramePool pool;
  if (pool.size.width == size.width && pool.size.height == size.height && pool.content == content) {
    return pool;
  }
  const std::size_t pixelCount = static_cast<std::size_t>(size.width) * size.height;
  const std::size_t bytesPerFrame = pixelCount * (8 + 4);
  pool = FramePool{};
  pool.size = size;
  pool.content = content;
  pool.frameCount = std::max<std::size_t>(2, 2 * LastLevelCacheBytes() / bytesPerFrame + 1);
  const std::vector<std::uint16_t> frame = MakeFrame(size, content);
  pool.input.resize(frame.size() * pool.frameCount);
  for (std::size_t f = 0; f < pool.frameCount; ++f) {
    std::memcpy(pool.input.data() + f * frame.size(), frame.data(), frame.size() * 2);
  }
  pool.output.assign(pixelCount * pool.frameCount, 0);
  return pool;
}

// The memory limit: reads the 8 bytes of each pixel and writes 4, keeping
// one 32-bit half of each, with no arithmetic in between.
void CopyHalfOfEachPixel(const std::uint16_t* pixels, std::size_t pixelCount,
                         std::uint32_t* destination) {
  std::size_t i = 0;
  for (; i + 4 <= pixelCount; i += 4) {
    const __m128 first = _mm_loadu_ps(reinterpret_cast<const float*>(pixels + i * 4));
    const __m128 second = _mm_loadu_ps(reinterpret_cast<const float*>(pixels + i * 4 + 8));
    _mm_storeu_ps(reinterpret_cast<float*>(destination + i),
                  _mm_shuffle_ps(first, second, _MM_SHUFFLE(2, 0, 2, 0)));
  }
  for (; i < pixelCount; ++i) std::memcpy(destination + i, pixels + i * 4, 4);
}

// kernel < 0 runs the memory limit instead of a conversion kernel.
void RunConversion(benchmark::State& state, FrameSize size, Content content, int kernel,
                   bool divide) {
  if (kernel >= 0 && !IsKernelSupported(static_cast<ConversionKernel>(kernel))) {
    state.SkipWithError("kernel not built, or not supported by this CPU");
    return;
  }
  FramePool& pool = PoolFor(size, content);
  const std::size_t pixelCount = static_cast<std::size_t>(size.width) * size.height;
  std::size_t frame = 0;
  for (auto _ : state) {
    const std::uint16_t* input = pool.input.data() + frame * pixelCount * 4;
    std::uint32_t* output = pool.output.data() + frame * pixelCount;
    if (kernel < 0) {
      CopyHalfOfEachPixel(input, pixelCount, output);
    } else {
      ConvertFrameToArgbWith(static_cast<ConversionKernel>(kernel), input, size.width, size.height,
                             divide, output);
    }
    benchmark::ClobberMemory();
    frame = (frame + 1) % pool.frameCount;
  }
  state.SetItemsProcessed(static_cast<std::int64_t>(state.iterations() * pixelCount));
  state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * pixelCount * 12));
}

void RegisterAll() {
  const FrameSize sizes[] = {{1920, 1080}, {3840, 2160}};
  const struct {
    Content content;
    const char* name;
  } contents[] = {{Content::opaque, "opaque"}, {Content::softAlpha, "soft_alpha"}};
  const struct {
    int kernel;
    const char* name;
  } kernels[] = {{static_cast<int>(ConversionKernel::scalar), "scalar"},
                 {static_cast<int>(ConversionKernel::sse2), "sse2"},
                 {static_cast<int>(ConversionKernel::avx2), "avx2"}};
  // Size and content outermost, so each pool is built once.
  for (const FrameSize& size : sizes) {
    for (const auto& content : contents) {
      const std::string prefix =
          std::to_string(size.width) + "x" + std::to_string(size.height) + "/" + content.name + "/";
      benchmark::RegisterBenchmark((prefix + "memory_limit").c_str(), RunConversion, size,
                                   content.content, -1, false)
          ->Unit(benchmark::kMillisecond)
          ->UseRealTime();
      for (bool divide : {true, false}) {
        for (const auto& kernel : kernels) {
          const std::string name = prefix + (divide ? "divide/" : "no_divide/") + kernel.name;
          benchmark::RegisterBenchmark(name.c_str(), RunConversion, size, content.content,
                                       kernel.kernel, divide)
              ->Unit(benchmark::kMillisecond)
              ->UseRealTime();
        }
      }
    }
  }
}

}  // namespace

int main(int argc, char** argv) {
  RegisterAll();
  benchmark::Initialize(&argc, argv);
  if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
  benchmark::RunSpecifiedBenchmarks();
  benchmark::Shutdown();
  return 0;
}
