#!/usr/bin/env bash
# Export throughput: frames per second that the plug-in writes as PNG files
# through Wine's GDI+, for 1920 x 1080 frames of the demo clip, beside
# ffmpeg's PNG writer (one thread) writing the same 8-bit frames, measured in
# the same run. Each side runs RUNS times; the best run counts.
#
#   bench/export-throughput.sh            # FRAMES=30 RUNS=3
#   FRAMES=60 RUNS=5 bench/export-throughput.sh
#
# The plug-in's figure is the wall-clock time spent inside its output entry
# point, as pevrosa-host measures it (the host's time making the frames
# included); the wall-clock time of the whole host run (Wine's start
# included) is shown too.
set -euo pipefail
cd "$(dirname "$0")/.."

frames=${FRAMES:-30}
runs=${RUNS:-3}
width=1920
height=1080
build_dir=${PEVROSA_BUILD_DIR:-build/windows}
work=${PEVROSA_BENCH_DIR:-out/bench}

scripts/setup.sh
if ! dpkg-query -W -f='${Status}' ffmpeg 2>/dev/null | grep -q 'install ok installed'; then
  sudo=""
  [ "$(id -u)" = 0 ] || sudo=sudo
  echo "bench: installing ffmpeg"
  $sudo apt-get update -qq
  DEBIAN_FRONTEND=noninteractive $sudo apt-get install -y -qq ffmpeg >/dev/null
fi
cmake --preset windows -B "$build_dir" >/dev/null
cmake --build "$build_dir" -j "$(nproc)" >/dev/null
source scripts/wine-session.sh

host="$build_dir/host/pevrosa-host.exe"
plugin="$build_dir/plugin/Pevrosa.auo2"
rm -rf "$work"
mkdir -p "$work/plugin" "$work/ffmpeg"

now() { date +%s.%N; }
calc() { awk "BEGIN { printf \"%.6f\", $1 }"; }
best() { printf '%s\n' "$@" | sort -g | head -n 1; }

plugin_times=()
wall_times=()
for run in $(seq "$runs"); do
  rm -f "$work"/plugin/*.png
  start=$(now)
  report=$(wine "$host" export "$plugin" "$work/plugin/shot.png" \
    --width "$width" --height "$height" --frames "$frames" </dev/null 2>/dev/null)
  end=$(now)
  grep -q "Wrote $frames files" <<<"$report" || { echo "$report"; echo "bench: export failed"; exit 1; }
  # "Took P s (wall clock) in the plug-in's output entry point for ..."
  plugin_times+=("$(sed -n 's/^Took \([0-9.]*\) s (wall clock).*/\1/p' <<<"$report")")
  wall_times+=("$(calc "$end - $start")")
  echo "run $run: plug-in ${plugin_times[-1]} s, whole host run ${wall_times[-1]} s"
done

# ffmpeg gets exactly the 8-bit straight RGBA that the plug-in wrote.
/usr/bin/python3 - "$work" "$frames" <<'PY'
import sys
from PIL import Image
work, frames = sys.argv[1], int(sys.argv[2])
with open(f"{work}/frames.rgba", "wb") as out:
    for i in range(frames):
        with Image.open(f"{work}/plugin/shot_{i:05d}.png") as image:
            out.write(image.convert("RGBA").tobytes())
PY

ffmpeg_times=()
for run in $(seq "$runs"); do
  rm -f "$work"/ffmpeg/*.png
  start=$(now)
  ffmpeg -nostdin -hide_banner -loglevel error -f rawvideo -pix_fmt rgba \
    -video_size "${width}x${height}" -i "$work/frames.rgba" \
    -threads 1 -f image2 -c:v png "$work/ffmpeg/shot_%05d.png"
  end=$(now)
  ffmpeg_times+=("$(calc "$end - $start")")
  echo "run $run: ffmpeg ${ffmpeg_times[-1]} s"
done

plugin_s=$(best "${plugin_times[@]}")
wall_s=$(best "${wall_times[@]}")
ffmpeg_s=$(best "${ffmpeg_times[@]}")
plugin_bytes=$(cat "$work"/plugin/shot_*.png | wc -c)
ffmpeg_bytes=$(cat "$work"/ffmpeg/shot_*.png | wc -c)

echo
echo "$frames frames of ${width} x ${height}, best of $runs runs:"
printf '  plug-in (GDI+ under Wine): %7.2f frames/s  (%.3f s; whole host run %.2f frames/s)\n' \
  "$(calc "$frames / $plugin_s")" "$plugin_s" "$(calc "$frames / $wall_s")"
printf '  ffmpeg PNG, one thread:    %7.2f frames/s  (%.3f s)\n' \
  "$(calc "$frames / $ffmpeg_s")" "$ffmpeg_s"
printf '  ratio plug-in / ffmpeg:    %7.2f\n' "$(calc "$ffmpeg_s / $plugin_s")"
printf '  mean file size: plug-in %d bytes, ffmpeg %d bytes\n' \
  "$((plugin_bytes / frames))" "$((ffmpeg_bytes / frames))"
