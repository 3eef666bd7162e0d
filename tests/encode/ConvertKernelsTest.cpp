// Every vector kernel against the scalar reference, bit for bit.
#include "encode/ConvertKernels.h"

#include <gtest/gtest.h>

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <ostream>
#include <random>
#include <string>
#include <vector>

// Kernel names in test listings instead of their bytes.
void PrintTo(ConversionKernel kernel, std::ostream* out);

namespace {

constexpr std::uint32_t kGuardWord = 0xA5A5A5A5;
constexpr std::size_t kGuardWords = 8;

const char* KernelName(ConversionKernel kernel) {
  switch (kernel) {
    case ConversionKernel::scalar: return "scalar";
    case ConversionKernel::sse2: return "sse2";
    case ConversionKernel::avx2: return "avx2";
  }
  return "unknown";
}

// Runs the kernel over pixelCount pixels and checks that it wrote nothing
// past the last word.
std::vector<std::uint32_t> Convert(ConversionKernel kernel, const std::uint16_t* pixels,
                                   std::size_t pixelCount, bool divide) {
  std::vector<std::uint32_t> words(pixelCount + kGuardWords, kGuardWord);
  KernelFunction(kernel)(pixels, pixelCount, divide, words.data());
  for (std::size_t i = pixelCount; i < words.size(); ++i) {
    EXPECT_EQ(words[i], kGuardWord) << KernelName(kernel) << " wrote past the end, word " << i;
  }
  words.resize(pixelCount);
  return words;
}

// Compares the kernel with the scalar reference and reports the first pixel
// that differs, so a fault shows one readable line, not thousands.
void ExpectSameAsScalar(ConversionKernel kernel, const std::uint16_t* pixels,
                        std::size_t pixelCount, bool divide, const std::string& what) {
  const std::vector<std::uint32_t> expected =
      Convert(ConversionKernel::scalar, pixels, pixelCount, divide);
  const std::vector<std::uint32_t> actual = Convert(kernel, pixels, pixelCount, divide);
  for (std::size_t i = 0; i < pixelCount; ++i) {
    if (actual[i] != expected[i]) {
      const std::uint16_t* p = pixels + i * 4;
      ADD_FAILURE() << KernelName(kernel) << ", " << what << ", division "
                    << (divide ? "on" : "off") << ": pixel " << i << std::hex << " (R 0x" << p[0]
                    << " G 0x" << p[1] << " B 0x" << p[2] << " A 0x" << p[3] << ") gave 0x"
                    << actual[i] << ", the reference 0x" << expected[i];
      return;
    }
  }
}

void ExpectSameAsScalar(ConversionKernel kernel, const std::vector<std::uint16_t>& pixels,
                        const std::string& what) {
  for (bool divide : {false, true}) {
    ExpectSameAsScalar(kernel, pixels.data(), pixels.size() / 4, divide, what);
  }
}

std::string Hex(std::uint16_t value) {
  char text[8];
  std::snprintf(text, sizeof text, "0x%04X", value);
  return text;
}

// Alphas for which the kernels take different roads: no division (+-0),
// the opaque shortcut (1.0), and values whose reciprocal is subnormal-sized,
// huge, exactly 1 in magnitude but negative, infinite or a NaN.
const std::uint16_t kAlphas[] = {
    0x0000, 0x8000,          // zeros, compared equal to 0
    0x0001, 0x03FF, 0x8001,  // subnormals
    0x0400, 0x1000,          // tiny normal values
    0x2CA6, 0x3800, 0x3920,  // normal values below 1
    0x3BFF, 0x3C00, 0x3C01,  // around 1.0
    0xBC00,                  // -1.0: a factor of magnitude 1, but not 1
    0x4000, 0x7BFF,          // above 1
    0x7C00, 0xFC00,          // infinities
    0x7E00, 0x7C01, 0xFE00,  // NaNs, quiet, signalling and negative
};

// Odd multipliers permute the 16-bit values, so each channel sees every
// pattern once while the three colour channels still differ per pixel.
std::uint16_t Permute(std::uint32_t value, std::uint32_t multiplier, std::uint32_t offset) {
  return static_cast<std::uint16_t>(value * multiplier + offset);
}

class ConvertKernels : public testing::TestWithParam<ConversionKernel> {
 protected:
  void SetUp() override {
    if (!IsKernelSupported(GetParam())) {
      GTEST_SKIP() << KernelName(GetParam()) << " is not supported by this CPU";
    }
  }
};

TEST_P(ConvertKernels, EveryColourPatternUnderEachAlpha) {
  for (std::uint16_t alpha : kAlphas) {
    std::vector<std::uint16_t> frame;
    frame.reserve(65536 * 4);
    for (std::uint32_t h = 0; h <= 0xFFFF; ++h) {
      frame.insert(frame.end(), {static_cast<std::uint16_t>(h), Permute(h, 40503, 12345),
                                 Permute(h, 9377, 777), alpha});
    }
    ExpectSameAsScalar(GetParam(), frame, "alpha " + Hex(alpha));
  }
}

TEST_P(ConvertKernels, EveryAlphaPattern) {
  std::vector<std::uint16_t> frame;
  frame.reserve(65536 * 4);
  for (std::uint32_t h = 0; h <= 0xFFFF; ++h) {
    frame.insert(frame.end(), {Permute(h, 40503, 12345), Permute(h, 9377, 777), Permute(h, 2221, 3),
                               static_cast<std::uint16_t>(h)});
  }
  ExpectSameAsScalar(GetParam(), frame, "every alpha");
}

// The shortcut for opaque runs may only be taken when every alpha of the
// run is 1.0 or +-0: one other alpha, in any lane, must still be divided.
TEST_P(ConvertKernels, OneSoftAlphaInAnOpaqueRunIsDivided) {
  const std::uint16_t unitAlphas[] = {0x3C00, 0x0000, 0x8000};
  const std::uint16_t softAlphas[] = {0x3800, 0xBC00, 0x3BFF, 0x3C01, 0x0001, 0x7E00, 0x7C00};
  for (std::uint16_t soft : softAlphas) {
    for (int position = 0; position < 16; ++position) {
      std::vector<std::uint16_t> frame;
      for (int i = 0; i < 16; ++i) {
        const std::uint16_t alpha = i == position ? soft : unitAlphas[i % 3];
        frame.insert(frame.end(), {0x3A00, 0x3400, 0x2E00, alpha});
      }
      ExpectSameAsScalar(GetParam(), frame,
                         "alpha " + Hex(soft) + " at " + std::to_string(position));
    }
  }
}

// Runs of opaque, transparent, soft and arbitrary pixels, as frames have
// them, so that whole blocks take the shortcut and others do not.
std::vector<std::uint16_t> RandomFrame(std::size_t pixelCount, std::mt19937& random) {
  std::uniform_int_distribution<int> anyBits(0, 0xFFFF);
  std::uniform_int_distribution<int> unitInterval(0, 0x3C00);
  std::uniform_int_distribution<int> runLength(1, 24);
  std::uniform_int_distribution<int> kind(0, 3);
  std::vector<std::uint16_t> frame;
  frame.reserve(pixelCount * 4);
  while (frame.size() < pixelCount * 4) {
    const int runKind = kind(random);
    for (int n = runLength(random); n > 0 && frame.size() < pixelCount * 4; --n) {
      std::uint16_t alpha;
      switch (runKind) {
        case 0: alpha = 0x3C00; break;
        case 1: alpha = random() % 2 ? 0x0000 : 0x8000; break;
        case 2: alpha = static_cast<std::uint16_t>(unitInterval(random)); break;
        default: alpha = static_cast<std::uint16_t>(anyBits(random)); break;
      }
      for (int channel = 0; channel < 3; ++channel) {
        const int value = runKind == 3 ? anyBits(random) : unitInterval(random);
        frame.push_back(static_cast<std::uint16_t>(value));
      }
      frame.push_back(alpha);
    }
  }
  return frame;
}

TEST_P(ConvertKernels, RandomRunsOfEveryLengthFromAnyAddress) {
  std::mt19937 random(20261218);
  std::vector<std::size_t> lengths;
  for (std::size_t n = 0; n <= 40; ++n) lengths.push_back(n);
  lengths.insert(lengths.end(), {1000, 4099, 65543});
  for (std::size_t length : lengths) {
    // One pixel in, so the loads and stores do not start 16-byte aligned.
    const std::vector<std::uint16_t> frame = RandomFrame(length + 1, random);
    for (bool divide : {false, true}) {
      ExpectSameAsScalar(GetParam(), frame.data() + 4, length, divide,
                         "length " + std::to_string(length));
    }
  }
}

TEST_P(ConvertKernels, RandomFramesWithOddWidths) {
  std::mt19937 random(7);
  const int sizes[][2] = {{1, 1}, {3, 5}, {7, 9}, {13, 3}, {33, 1}, {1, 33}, {641, 11}};
  for (const auto& size : sizes) {
    const int width = size[0], height = size[1];
    const std::size_t count = static_cast<std::size_t>(width) * height;
    const std::vector<std::uint16_t> frame = RandomFrame(count, random);
    for (int divide : {0, 1}) {
      std::vector<std::uint32_t> expected(count, 0), actual(count, 0);
      ConvertFrameToArgbWith(ConversionKernel::scalar, frame.data(), width, height, divide,
                             expected.data());
      ConvertFrameToArgbWith(GetParam(), frame.data(), width, height, divide, actual.data());
      EXPECT_EQ(actual, expected) << width << "x" << height << ", division " << divide;
    }
  }
}

#if PEVROSA_VECTOR_KERNELS
INSTANTIATE_TEST_SUITE_P(, ConvertKernels,
                         testing::Values(ConversionKernel::sse2, ConversionKernel::avx2),
                         [](const testing::TestParamInfo<ConversionKernel>& info) {
                           return std::string(KernelName(info.param));
                         });
#else
// A build without the vector kernels has no kernel to compare.
GTEST_ALLOW_UNINSTANTIATED_PARAMETERIZED_TEST(ConvertKernels);
#endif

// The plug-in's choice against GCC's own detection, which also asks the
// operating system, rather than against our reading of cpuid: AVX2 on a
// machine without it would crash, SSE2 on one with it would convert at
// less than half the speed.
TEST(KernelDispatch, ChoosesAvx2ExactlyWhereTheMachineRunsIt) {
  __builtin_cpu_init();
  const bool machineRunsAvx2 = __builtin_cpu_supports("avx2") && __builtin_cpu_supports("f16c");
  const ConversionKernel best = BestSupportedKernel();
  if (PEVROSA_VECTOR_KERNELS) {
    EXPECT_EQ(best, machineRunsAvx2 ? ConversionKernel::avx2 : ConversionKernel::sse2);
    EXPECT_EQ(IsKernelSupported(ConversionKernel::avx2), machineRunsAvx2);
  } else {
    EXPECT_EQ(best, ConversionKernel::scalar);
    EXPECT_FALSE(IsKernelSupported(ConversionKernel::sse2));
    EXPECT_FALSE(IsKernelSupported(ConversionKernel::avx2));
  }
  testing::Test::RecordProperty("bestKernel", KernelName(best));
}

}  // namespace

void PrintTo(ConversionKernel kernel, std::ostream* out) { *out << KernelName(kernel); }
