// What the CPU and the operating system let the conversion kernels use.
#pragma once

#include <cstdint>

// The registers that decide whether AVX2 with F16C may run: cpuid leaf 1
// ECX, cpuid leaf 7 (subleaf 0) EBX, and XCR0 (0 when OSXSAVE is off, since
// xgetbv may not be executed then).
struct CpuidRegisters {
  std::uint32_t leaf1Ecx;
  std::uint32_t leaf7Ebx;
  std::uint64_t xcr0;
};

// AVX, F16C and AVX2 on the CPU, and the operating system saving both the
// XMM and the YMM state on a context switch (without that, YMM registers
// would be corrupted between threads even though the CPU has them).
bool CanRunAvx2WithF16c(const CpuidRegisters& registers);

// Reads the registers of the CPU this runs on.
CpuidRegisters ReadCpuidRegisters();
