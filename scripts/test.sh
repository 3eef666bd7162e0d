#!/usr/bin/env bash
# Every test: the native build with AddressSanitizer and
# UndefinedBehaviorSanitizer, the same tests with ThreadSanitizer, the
# conversion tests without the vector kernels, a short run of each fuzzer,
# then the Windows build's tests under Wine.
set -euo pipefail
cd "$(dirname "$0")/.."

scripts/setup.sh
jobs=$(nproc)

echo "== native"
cmake --preset native >/dev/null
cmake --build --preset native -j "$jobs"
ctest --preset native -j "$jobs"

echo "== native with ThreadSanitizer"
cmake --preset native-tsan >/dev/null
cmake --build --preset native-tsan -j "$jobs"
ctest --preset native-tsan -j "$jobs"

echo "== native, the scalar conversion alone (no vector kernels)"
cmake --preset native-scalar >/dev/null
cmake --build --preset native-scalar -j "$jobs"
ctest --preset native-scalar -j "$jobs"

echo "== fuzz (a short run of each fuzzer)"
cmake --preset fuzz >/dev/null
cmake --build --preset fuzz -j "$jobs" --target frame_number_format_fuzzer save_path_fuzzer
for seeds in frame-number-format save-path; do
  corpus=$(mktemp -d)
  log=$(mktemp)
  if ! "build/fuzz/fuzz/${seeds//-/_}_fuzzer" "$corpus" "tests/export/fuzz-seeds/$seeds" \
      -max_len=2000 -max_total_time=12 -artifact_prefix=build/fuzz/ 2>"$log"; then
    tail -n 40 "$log"
    exit 1
  fi
  rm -rf "$corpus" "$log"
done

echo "== windows (under Wine)"
cmake --preset windows >/dev/null
cmake --build --preset windows -j "$jobs"
source scripts/wine-session.sh
ctest --preset windows -j "$jobs"
