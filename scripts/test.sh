#!/usr/bin/env bash
# Every test: the native build with AddressSanitizer and
# UndefinedBehaviorSanitizer, the same tests with ThreadSanitizer, a short
# run of each fuzzer, then the Windows build's tests under Wine.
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

echo "== fuzz (a short run of each fuzzer)"
cmake --preset fuzz >/dev/null
cmake --build --preset fuzz -j "$jobs" --target frame_number_format_fuzzer save_path_fuzzer \
  export_fuzzer export_fuzzer_tsan
for seeds in frame-number-format save-path export; do
  corpus=$(mktemp -d)
  log=$(mktemp)
  if ! "build/fuzz/fuzz/${seeds//-/_}_fuzzer" "$corpus" "tests/export/fuzz-seeds/$seeds" \
      -max_len=2000 -max_total_time=12 -artifact_prefix=build/fuzz/ 2>"$log"; then
    tail -n 40 "$log"
    exit 1
  fi
  rm -rf "$corpus" "$log"
done
# The whole export under ThreadSanitizer, over the same seeds.
corpus=$(mktemp -d)
build/fuzz/fuzz/export_fuzzer_tsan "$corpus" tests/export/fuzz-seeds/export \
  -max_len=200 -max_total_time=12 -artifact_prefix=build/fuzz/ 2>"$corpus.log" ||
  { tail -n 40 "$corpus.log"; exit 1; }
rm -rf "$corpus" "$corpus.log"

echo "== windows (under Wine)"
cmake --preset windows >/dev/null
cmake --build --preset windows -j "$jobs"
source scripts/wine-session.sh
ctest --preset windows -j "$jobs"
