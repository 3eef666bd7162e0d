#!/usr/bin/env bash
# Fails when a tracked C++ file is not as .clang-format lays it out, and
# shows where. `clang-format -i FILE...` fixes the files it names.
set -euo pipefail
cd "$(dirname "$0")/.."

# Files being rewritten on other branches, left out until they are formatted
# there: remove a line once its files pass.
not_yet_formatted=(
  'export/'
  'encode/SavePngFrame*'
  'encode/FrameWriterPlatform.h'
  'encode/GdiplusFrameWriter.cpp'
  'encode/FindPngEncoder.*'
  'plugin/'
  'settings/ConfigDialog.*'
  'host/'
  'tests/export/'
  'tests/encode/SavePngFrame*'
  'tests/host/'
  'tests/plugin/'
  'tests/settings/ConfigDialogTest.cpp'
)

mapfile -t files < <(git ls-files -- '*.cpp' '*.h' "${not_yet_formatted[@]/#/:!:}")
clang-format --dry-run --Werror "${files[@]}"
echo "format: ${#files[@]} files as .clang-format lays them out"
