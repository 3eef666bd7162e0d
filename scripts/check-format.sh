#!/usr/bin/env bash
# Fails when a tracked C++ file is not as .clang-format lays it out, and
# shows where. `clang-format -i FILE...` fixes the files it names.
set -euo pipefail
cd "$(dirname "$0")/.."

mapfile -t files < <(git ls-files -- '*.cpp' '*.h')
clang-format --dry-run --Werror "${files[@]}"
echo "format: ${#files[@]} files as .clang-format lays them out"
