#!/usr/bin/env bash
# The main job: builds the plug-in for 64-bit Windows.
set -euo pipefail
cd "$(dirname "$0")/.."

scripts/setup.sh
cmake --preset windows >/dev/null
cmake --build --preset windows -j "$(nproc)"
echo "The plug-in is build/windows/plugin/Pevrosa.auo2"
