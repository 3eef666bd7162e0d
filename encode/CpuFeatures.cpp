#include "encode/CpuFeatures.h"

#include <cpuid.h>

namespace {

constexpr std::uint32_t kLeaf1EcxOsxsave = 1u << 27;
constexpr std::uint32_t kLeaf1EcxAvx = 1u << 28;
constexpr std::uint32_t kLeaf1EcxF16c = 1u << 29;
constexpr std::uint32_t kLeaf7EbxAvx2 = 1u << 5;
constexpr std::uint64_t kXcr0SseAndAvxState = 0x6;  // bit 1 XMM, bit 2 YMM upper halves

// Inline assembly rather than _xgetbv, which would need -mxsave on this file.
std::uint64_t ReadXcr0() {
  std::uint32_t low, high;
  __asm__ volatile("xgetbv" : "=a"(low), "=d"(high) : "c"(0));
  return static_cast<std::uint64_t>(high) << 32 | low;
}

}  // namespace

bool CanRunAvx2WithF16c(const CpuidRegisters& registers) {
  const std::uint32_t leaf1Needed = kLeaf1EcxOsxsave | kLeaf1EcxAvx | kLeaf1EcxF16c;
  if ((registers.leaf1Ecx & leaf1Needed) != leaf1Needed) return false;
  if ((registers.leaf7Ebx & kLeaf7EbxAvx2) == 0) return false;
  return (registers.xcr0 & kXcr0SseAndAvxState) == kXcr0SseAndAvxState;
}

CpuidRegisters ReadCpuidRegisters() {
  CpuidRegisters registers{0, 0, 0};
  unsigned eax, ebx, ecx, edx;
  const unsigned maxLeaf = __get_cpuid_max(0, nullptr);
  if (maxLeaf >= 1 && __get_cpuid(1, &eax, &ebx, &ecx, &edx)) registers.leaf1Ecx = ecx;
  if (maxLeaf >= 7) {
    __cpuid_count(7, 0, eax, ebx, ecx, edx);
    registers.leaf7Ebx = ebx;
  }
  if (registers.leaf1Ecx & kLeaf1EcxOsxsave) registers.xcr0 = ReadXcr0();
  return registers;
}
