#!/usr/bin/env bash
# Every test: the C++ files' layout against .clang-format, the native build
# with AddressSanitizer and UndefinedBehaviorSanitizer, the same tests with
# ThreadSanitizer, the conversion tests without the vector kernels, a short
# run of each fuzzer, then the Windows build's tests under Wine. Each
# configuration is one workflow preset (configure, build, test; see
# CMakePresets.json).
set -euo pipefail
cd "$(dirname "$0")/.."

scripts/setup.sh
jobs=$(nproc)
# ctest runs this many tests at once; the build tool picks its own count.
export CTEST_PARALLEL_LEVEL=${CTEST_PARALLEL_LEVEL:-$jobs}

echo "== format"
scripts/check-format.sh

echo "== native"
cmake --workflow --preset native

echo "== native with ThreadSanitizer"
cmake --workflow --preset native-tsan

echo "== native, the scalar conversion alone (no vector kernels)"
cmake --workflow --preset native-scalar

echo "== fuzz (a short run of each fuzzer)"
cmake --workflow --preset fuzz
cmake --workflow --preset fuzz-tsan

echo "== windows (under Wine)"
scripts/wine-session.sh cmake --workflow --preset windows
