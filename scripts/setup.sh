#!/usr/bin/env bash
# Installs what the builds and tests need, from Debian's packages, and any
# further packages named on the command line (the benchmarks name theirs).
# A second run finds everything in place and changes nothing.
set -euo pipefail

packages=(
  cmake ninja-build gcc g++ python3 python3-pil python3-pefile python3-numpy
  googletest libbenchmark-dev
  clang libclang-rt-dev clang-format
  gcc-mingw-w64-x86-64-posix g++-mingw-w64-x86-64-posix binutils-mingw-w64-x86-64
  wine wine64 xvfb xauth
  "$@"
)

missing=()
for package in "${packages[@]}"; do
  if ! dpkg-query -W -f='${Status}' "$package" 2>/dev/null | grep -q 'install ok installed'; then
    missing+=("$package")
  fi
done

if ((${#missing[@]})); then
  sudo=""
  [ "$(id -u)" = 0 ] || sudo=sudo
  echo "setup: installing ${missing[*]}"
  $sudo apt-get update -qq
  DEBIAN_FRONTEND=noninteractive $sudo apt-get install -y -qq "${missing[@]}" >/dev/null
fi

# Wine makes its prefix on first start (about 10 s); do it here, quietly,
# rather than inside the first test.
if [ ! -f "${WINEPREFIX:-$HOME/.wine}/system.reg" ]; then
  echo "setup: creating the Wine prefix"
  WINEDEBUG=-all wineboot -i </dev/null >/dev/null 2>&1 || true
  wineserver -w || true
fi
