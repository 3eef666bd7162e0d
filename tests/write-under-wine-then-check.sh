#!/bin/sh
# Runs a Windows test program under Wine that writes files into a folder,
# then checks those files on the Linux side with an independent decoder.
# Usage: write-under-wine-then-check.sh <test program .exe> <python> <checker .py> <output folder>
set -eu
program=$1
python=$2
checker=$3
output=$4

rm -rf "$output"
mkdir -p "$output"
# Wine's drive Z: is the Linux root.
windows_output="Z:$(printf '%s' "$output" | tr / '\\')"

WINEDEBUG=-all wine "$program" "$windows_output" </dev/null
"$python" "$checker" "$output"
