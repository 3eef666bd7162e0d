#!/usr/bin/env bash
# Every test: the native build with AddressSanitizer and
# UndefinedBehaviorSanitizer, then the Windows build's tests under Wine.
set -euo pipefail
cd "$(dirname "$0")/.."

scripts/setup.sh
jobs=$(nproc)

echo "== native"
cmake --preset native >/dev/null
cmake --build --preset native -j "$jobs"
ctest --preset native -j "$jobs"

echo "== windows (under Wine)"
cmake --preset windows >/dev/null
cmake --build --preset windows -j "$jobs"
source scripts/wine-session.sh
ctest --preset windows -j "$jobs"
