#!/usr/bin/env bash
# The main job: builds the plug-in and our own host for 64-bit Windows, then
# runs one export of the built-in demo clip through the plug-in under Wine,
# as the editor would, and tells where the PNG files and the contact sheet are.
# PEVROSA_DEMO_DIR and PEVROSA_BUILD_DIR change the two folders (defaults
# out/demo and build/windows). Options go to pevrosa-host export, e.g.
#   scripts/run-demo.sh --divide off --frames 24 --width 640 --height 360
set -euo pipefail
cd "$(dirname "$0")/.."

out_dir=${PEVROSA_DEMO_DIR:-out/demo}
build_dir=${PEVROSA_BUILD_DIR:-build/windows}

scripts/setup.sh
cmake --preset windows -B "$build_dir" >/dev/null
# The plug-in and the host alone, not every test program.
cmake --build "$build_dir" -j "$(nproc)" --target Pevrosa pevrosa-host

# Only this run's frames in the folder, so the listing below is the export's.
mkdir -p "$out_dir"
rm -f "$out_dir"/shot*.png "$out_dir"/contact-sheet.png

status=0
scripts/wine-session.sh wine "$build_dir/host/pevrosa-host.exe" export \
  "$build_dir/plugin/Pevrosa.auo2" "$out_dir/shot.png" \
  --contact-sheet "$out_dir/contact-sheet.png" "$@" || status=$?

frames=("$out_dir"/shot*.png)
echo
echo "The plug-in:       $build_dir/plugin/Pevrosa.auo2"
if [ -e "${frames[0]}" ]; then
  echo "The PNG files:     $out_dir/ (${#frames[@]} files, $(basename "${frames[0]}") ... $(basename "${frames[-1]}"))"
else
  echo "The PNG files:     none were written"
fi
if [ -e "$out_dir/contact-sheet.png" ]; then
  echo "The contact sheet: $out_dir/contact-sheet.png"
fi
exit "$status"
