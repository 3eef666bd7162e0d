#include "encode/CpuFeatures.h"

#include <gtest/gtest.h>

#include <cstdint>

namespace {

constexpr std::uint32_t kOsxsave = 1u << 27, kAvx = 1u << 28, kF16c = 1u << 29;
constexpr std::uint32_t kAvx2 = 1u << 5;

struct RegisterCase {
  const char* what;
  CpuidRegisters registers;
  bool usable;
};

const RegisterCase kRegisterCases[] = {
    {"everything present", {kOsxsave | kAvx | kF16c, kAvx2, 0x7}, true},
    {"AVX-512 state saved too", {kOsxsave | kAvx | kF16c, kAvx2, 0xE7}, true},
    {"no OSXSAVE", {kAvx | kF16c, kAvx2, 0x7}, false},
    {"no AVX", {kOsxsave | kF16c, kAvx2, 0x7}, false},
    {"no F16C", {kOsxsave | kAvx, kAvx2, 0x7}, false},
    {"no AVX2", {kOsxsave | kAvx | kF16c, 0, 0x7}, false},
    {"OS does not save YMM", {kOsxsave | kAvx | kF16c, kAvx2, 0x3}, false},
    {"OS does not save XMM", {kOsxsave | kAvx | kF16c, kAvx2, 0x5}, false},
};

TEST(CpuFeatures, Avx2NeedsTheCpuAndTheOperatingSystem) {
  for (const RegisterCase& c : kRegisterCases) {
    EXPECT_EQ(CanRunAvx2WithF16c(c.registers), c.usable) << c.what;
  }
}

// GCC's own detection, which also asks the operating system, must agree.
TEST(CpuFeatures, AgreesWithTheCompilersDetection) {
  __builtin_cpu_init();
  const bool compilerSays = __builtin_cpu_supports("avx2") && __builtin_cpu_supports("f16c");
  EXPECT_EQ(CanRunAvx2WithF16c(ReadCpuidRegisters()), compilerSays);
}

}  // namespace
