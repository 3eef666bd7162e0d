#!/bin/sh
# Runs whole export jobs through the real PNG writer under Wine, then checks
# the files on the Linux side with an independent PNG decoder.
# Usage: OutputSequenceEndToEnd.sh <test program .exe> <checker .py> <output directory>
set -eu
program=$1
checker=$2
output=$3

rm -rf "$output"
mkdir -p "$output"
# Wine's drive Z: is the Linux root.
windows_output="Z:$(printf '%s' "$output" | tr / '\\')"

WINEDEBUG=-all wine "$program" "$windows_output" </dev/null
# Debian's Python, which has PIL (the first python3 on PATH may not).
/usr/bin/python3 "$checker" "$output"
