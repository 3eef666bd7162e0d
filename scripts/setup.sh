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
  wine wine64 xvfb xauth fonts-ipafont-gothic
  "$@"
)

missing=()
for package in "${packages[@]}"; do
  if ! dpkg-query -W -f='${Status}' "$package" 2>/dev/null | grep -q 'install ok installed'; then
    missing+=("$package")
  fi
done

# Another apt-get or dpkg (an unattended upgrade, an install in another
# console) may hold the package manager's locks for a while: wait for it
# up to this long rather than fail at once.
lock_wait_seconds=300

# apt-get waits for dpkg's locks by itself when told how long.
apt_get() {
  DEBIAN_FRONTEND=noninteractive $sudo apt-get -o DPkg::Lock::Timeout="$lock_wait_seconds" "$@"
}

# apt-get update also takes the package lists' lock, which that option does
# not cover (apt 2.6): it is tried again while another process holds it.
update_package_lists() {
  local deadline=$((SECONDS + lock_wait_seconds)) said="" output
  until output=$(apt_get update -qq 2>&1); do
    if ! grep -q 'Could not get lock' <<<"$output" || ((SECONDS >= deadline)); then
      printf '%s\n' "$output" >&2
      return 1
    fi
    if [ -z "$said" ]; then
      echo "setup: waiting for another package manager to let go of the package lists"
      said=1
    fi
    sleep 5
  done
  if [ -n "$output" ]; then printf '%s\n' "$output"; fi
}

if ((${#missing[@]})); then
  sudo=""
  [ "$(id -u)" = 0 ] || sudo=sudo
  echo "setup: installing ${missing[*]}"
  update_package_lists
  apt_get install -y -qq "${missing[@]}" >/dev/null
fi

prefix=${WINEPREFIX:-$HOME/.wine}
# Its Wine starts, like the tests', run without address randomization
# (see that script).
fixed_layout="$(dirname "$0")/without-address-randomization.sh"

# Wine makes its prefix on first start (about 10 s); do it here, quietly,
# rather than inside the first test.
if [ ! -f "$prefix/system.reg" ]; then
  echo "setup: creating the Wine prefix"
  WINEDEBUG=-all "$fixed_layout" wineboot -i </dev/null >/dev/null 2>&1 || true
  wineserver -w || true
fi

# Fonts, so that the settings dialog can be read under Wine. Its font,
# Meiryo (メイリオ), is not in Debian, and Wine's caption font falls back to
# MS UI Gothic for the glyphs it lacks: both become IPA P Gothic, which has
# the Japanese ones. Debian's Wine does not find its own Marlett, which draws
# the title bar's close box, until the registry names its file. The file is
# UTF-16 so that the Japanese name survives any locale.
marlett=/usr/share/wine/fonts/marlett.ttf
if ! grep -qs '="IPAPGothic"' "$prefix/user.reg" ||
   { [ -f "$marlett" ] && ! grep -qs '^"Marlett (TrueType)"' "$prefix/system.reg"; }; then
  echo "setup: telling Wine which fonts draw the settings dialog"
  fonts_reg=$(mktemp --suffix=.reg)
  {
    printf 'Windows Registry Editor Version 5.00\r\n\r\n'
    printf '[HKEY_CURRENT_USER\\Software\\Wine\\Fonts\\Replacements]\r\n'
    printf '"メイリオ"="IPAPGothic"\r\n"MS UI Gothic"="IPAPGothic"\r\n\r\n'
    if [ -f "$marlett" ]; then
      printf '[HKEY_LOCAL_MACHINE\\Software\\Microsoft\\Windows NT\\CurrentVersion\\Fonts]\r\n'
      printf '"Marlett (TrueType)"="Z:%s"\r\n' "${marlett//\//\\\\}"
    fi
  } | iconv -f UTF-8 -t UTF-16 >"$fonts_reg"
  WINEDEBUG=-all "$fixed_layout" wine regedit /s "Z:${fonts_reg//\//\\}" </dev/null >/dev/null 2>&1 || true
  wineserver -w || true
  rm -f "$fonts_reg"
fi
