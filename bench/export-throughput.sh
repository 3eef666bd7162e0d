#!/usr/bin/env bash
# Export throughput: frames per second that the plug-in writes as PNG files
# through Wine's GDI+, for 1920 x 1080 frames of the demo clip, on 1, 2, 4, 8
# and all of the machine's cores, beside ffmpeg's PNG writer writing the
# same 8-bit frames, all measured in the same run. Each case runs RUNS times;
# the best run counts.
#
#   bench/export-throughput.sh            # FRAMES=60 RUNS=3
#   FRAMES=120 RUNS=5 bench/export-throughput.sh
#
# The host preloads the frames (--preload) before it calls the plug-in, so
# that the plug-in's figure, the wall-clock time inside its output entry
# point as pevrosa-host measures it, is the plug-in's own and not the
# host's rendering of the demo clip. The plug-in encodes on one thread per
# core that the process may use; `taskset -c 0-(N-1)` gives it N. With one
# core it writes one frame after another: that is the sequential export the
# other counts are set against. The peak memory growth is how far the
# process's peak working set rose during the export beyond what it used
# right before it (the preloaded frames), the largest of the runs.
#
# Every run's files must be byte for byte those of the first one-core run;
# the script stops with an error if one is not.
#
# ffmpeg gets exactly the 8-bit straight RGBA that the plug-in wrote, as a
# raw file, and writes it once with -threads 1 and once with its default
# threads, both on all cores. Its figure is the wall-clock time of the whole
# ffmpeg run (its start and the reading of the raw file included) and its
# peak resident set size as /usr/bin/time reports it.
set -euo pipefail
cd "$(dirname "$0")/.."
# The whole run in one Wine session: a warm wineserver and a display.
if [ -z "${PEVROSA_IN_WINE_SESSION:-}" ]; then
  PEVROSA_IN_WINE_SESSION=1 exec scripts/wine-session.sh "$0" "$@"
fi

frames=${FRAMES:-60}
runs=${RUNS:-3}
width=1920
height=1080
build_dir=${PEVROSA_BUILD_DIR:-build/windows}
work=${PEVROSA_BENCH_DIR:-out/bench}

# ffmpeg and /usr/bin/time, beside what the build needs.
scripts/setup.sh ffmpeg time
cmake --preset windows -B "$build_dir" >/dev/null
cmake --build "$build_dir" -j "$(nproc)" >/dev/null
# The Python that the build found with PIL (see cmake/PevrosaPython.cmake).
python=$(sed -n 's/^Python3_EXECUTABLE:[A-Z]*=//p' "$build_dir/CMakeCache.txt")

host="$build_dir/host/pevrosa-host.exe"
plugin="$build_dir/plugin/Pevrosa.auo2"
rm -rf "$work"
mkdir -p "$work/plugin" "$work/reference" "$work/ffmpeg"

calc() { awk "BEGIN { printf \"%.6f\", $1 }"; }
best() { printf '%s\n' "$@" | sort -g | head -n 1; }
largest() { printf '%s\n' "$@" | sort -g | tail -n 1; }
now() { date +%s.%N; }
frame_name() { printf 'shot_%05d.png' "$1"; }
cores_text() { if [ "$1" = 1 ]; then echo "1 core"; else echo "$1 cores"; fi; }

cores=$(nproc)
core_counts=()
for n in 1 2 4 8; do
  if ((n <= cores)); then core_counts+=("$n"); fi
done
if ((cores > core_counts[-1])); then core_counts+=("$cores"); fi
cpu_model=$(sed -n 's/^model name[[:space:]]*: //p' /proc/cpuinfo | head -n 1)

# The files of every run against those of the first one-core run.
check_same_files() {
  local what=$1 i name
  for i in $(seq 0 $((frames - 1))); do
    name=$(frame_name "$i")
    if ! cmp -s "$work/reference/$name" "$work/plugin/$name"; then
      echo "bench: FAILED: $what wrote a $name that differs from the one-core run's" >&2
      cmp "$work/reference/$name" "$work/plugin/$name" >&2 || true
      exit 1
    fi
  done
}

declare -A plugin_s growth_mib
for n in "${core_counts[@]}"; do
  times=()
  growths=()
  for run in $(seq "$runs"); do
    rm -f "$work"/plugin/*.png
    report=$(taskset -c "0-$((n - 1))" wine "$host" export "$plugin" "$work/plugin/shot.png" \
      --width "$width" --height "$height" --frames "$frames" --preload \
      --summary-json "$work/summary.json" </dev/null 2>/dev/null) || {
      echo "$report"
      echo "bench: FAILED: the export on $(cores_text "$n") failed" >&2
      exit 1
    }
    # The host's JSON summary: files written, seconds in the entry point,
    # peak working set growth in MiB, seconds spent preloading.
    figures=$("$python" -c '
import json, sys
with open(sys.argv[1], encoding="utf-8") as file:
    summary = json.load(file)
print(summary["files_written"]["count"], summary["entry_point_seconds"],
      summary["memory"]["working_set_growth_bytes"] / 2**20, summary["preload"]["seconds"])
' "$work/summary.json") || {
      echo "$report"
      echo "bench: FAILED: cannot read the host's JSON summary" >&2
      exit 1
    }
    read -r written took growth preload <<<"$figures"
    [ "$written" = "$frames" ] || {
      echo "$report"
      echo "bench: FAILED: the export on $(cores_text "$n") wrote $written files, not $frames" >&2
      exit 1
    }
    if [ "$n" = 1 ] && [ "$run" = 1 ]; then
      mv "$work"/plugin/*.png "$work/reference/"
    else
      check_same_files "the export on $(cores_text "$n"), run $run"
    fi
    times+=("$took")
    growths+=("$growth")
    printf '%8s, run %d: %7.3f s in the plug-in (%6.2f frames/s), peak growth %6.1f MiB; preloading took %.2f s\n' \
      "$(cores_text "$n")" "$run" "$took" "$(calc "$frames / $took")" "$growth" "$preload"
  done
  plugin_s[$n]=$(best "${times[@]}")
  growth_mib[$n]=$(largest "${growths[@]}")
done
echo "every run's $frames files are byte for byte the one-core run's"

# ffmpeg gets exactly the 8-bit straight RGBA that the plug-in wrote.
"$python" - "$work" "$frames" <<'PY'
import sys
from PIL import Image
work, frames = sys.argv[1], int(sys.argv[2])
with open(f"{work}/frames.rgba", "wb") as out:
    for i in range(frames):
        with Image.open(f"{work}/reference/shot_{i:05d}.png") as image:
            out.write(image.convert("RGBA").tobytes())
PY

declare -A ffmpeg_s ffmpeg_rss_kib ffmpeg_label
for threads in 1 default; do
  thread_option=()
  threads_text="default threads"
  if [ "$threads" != default ]; then
    thread_option=(-threads "$threads")
    threads_text="-threads $threads"
  fi
  times=()
  peaks=()
  for run in $(seq "$runs"); do
    rm -f "$work"/ffmpeg/*.png
    start=$(now)
    taskset -c "0-$((cores - 1))" /usr/bin/time -f %M -o "$work/ffmpeg-rss" \
      ffmpeg -nostdin -hide_banner -loglevel error -f rawvideo -pix_fmt rgba \
      -video_size "${width}x${height}" -i "$work/frames.rgba" \
      "${thread_option[@]}" -f image2 -c:v png "$work/ffmpeg/shot_%05d.png"
    end=$(now)
    times+=("$(calc "$end - $start")")
    peaks+=("$(tail -n 1 "$work/ffmpeg-rss")")
    printf 'ffmpeg, %-16s run %d: %7.3f s (%6.2f frames/s), peak RSS %.1f MiB\n' \
      "$threads_text," "$run" "${times[-1]}" "$(calc "$frames / ${times[-1]}")" \
      "$(calc "${peaks[-1]} / 1024")"
  done
  ffmpeg_s[$threads]=$(best "${times[@]}")
  ffmpeg_rss_kib[$threads]=$(largest "${peaks[@]}")
  ffmpeg_label[$threads]="ffmpeg PNG, $threads_text, $cores cores:"
done

plugin_bytes=$(cat "$work"/reference/shot_*.png | wc -c)
ffmpeg_bytes=$(cat "$work"/ffmpeg/shot_*.png | wc -c)
one=${plugin_s[1]}
all=${plugin_s[$cores]}

echo
echo "nproc: $cores; CPU: ${cpu_model:-unknown}"
echo "$frames frames of $width x $height, best of $runs runs; plug-in: GDI+ under Wine, preloaded frames"
echo
printf '%-17s %9s %9s %15s %20s\n' cores frames/s speed-up speed-up/cores "peak memory growth"
for n in "${core_counts[@]}"; do
  label=$n
  if [ "$n" = 1 ]; then label="1 (sequential)"; fi
  speedup=$(calc "$one / ${plugin_s[$n]}")
  printf '%-17s %9.2f %9.2f %15.2f %16.1f MiB\n' "$label" "$(calc "$frames / ${plugin_s[$n]}")" \
    "$speedup" "$(calc "$speedup / $n")" "${growth_mib[$n]}"
done
echo
for threads in 1 default; do
  printf '%-42s %7.2f frames/s  (%.3f s; peak RSS %.1f MiB)\n' "${ffmpeg_label[$threads]}" \
    "$(calc "$frames / ${ffmpeg_s[$threads]}")" "${ffmpeg_s[$threads]}" \
    "$(calc "${ffmpeg_rss_kib[$threads]} / 1024")"
done
echo
printf 'plug-in all cores / ffmpeg default threads: %.2f\n' "$(calc "${ffmpeg_s[default]} / $all")"
printf 'plug-in all cores / ffmpeg -threads 1:      %.2f\n' "$(calc "${ffmpeg_s[1]} / $all")"
for n in "${core_counts[@]}"; do
  ((n <= 8)) || continue
  printf 'speed-up / (0.7 x cores), %s: %.2f\n' "$(cores_text "$n")" \
    "$(calc "($one / ${plugin_s[$n]}) / (0.7 * $n)")"
done
printf 'mean file size: plug-in %d bytes, ffmpeg %d bytes\n' \
  "$((plugin_bytes / frames))" "$((ffmpeg_bytes / frames))"
