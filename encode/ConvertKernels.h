// The conversion kernels behind ConvertFrameToArgb. Each turns a run of HF64
// pixels into ARGB words with bit-identical results; the scalar one is the
// reference. Tests and benchmarks pick a kernel by name, the plug-in lets
// the CPU decide once.
#pragma once

#include <cstddef>
#include <cstdint>

using ConvertPixelsFunction = void (*)(const std::uint16_t* pixels, std::size_t pixelCount,
                                       bool divideRgbByAlpha, std::uint32_t* destination);

// From slowest to fastest: sse2 runs on every x86-64 CPU, avx2 also needs
// F16C and an operating system that saves the YMM registers.
enum class ConversionKernel { scalar, sse2, avx2 };

void ConvertPixelsScalar(const std::uint16_t* pixels, std::size_t pixelCount, bool divideRgbByAlpha,
                         std::uint32_t* destination);
void ConvertPixelsSse2(const std::uint16_t* pixels, std::size_t pixelCount, bool divideRgbByAlpha,
                       std::uint32_t* destination);
// Only to be called where IsKernelSupported(ConversionKernel::avx2).
void ConvertPixelsAvx2(const std::uint16_t* pixels, std::size_t pixelCount, bool divideRgbByAlpha,
                       std::uint32_t* destination);

// Whether the kernel is built (the vector kernels are left out when
// PEVROSA_VECTOR_KERNELS is 0) and this CPU and its operating system can
// run it.
bool IsKernelSupported(ConversionKernel kernel);
// The fastest supported kernel, decided by cpuid on the first call.
ConversionKernel BestSupportedKernel();
ConvertPixelsFunction KernelFunction(ConversionKernel kernel);

// ConvertFrameToArgb with a chosen kernel, for tests and benchmarks.
void ConvertFrameToArgbWith(ConversionKernel kernel, const std::uint16_t* pixels, int width,
                            int height, bool divideRgbByAlpha, std::uint32_t* destination);
