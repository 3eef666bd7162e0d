#!/usr/bin/env bash
# What Wine's own zlib costs: the same frames compressed the same way by the
# zlib1.dll that Wine's GDI+ encodes PNG files with and by Debian's libz that
# ffmpeg's PNG writer uses (see bench/DeflateBench.cpp). Both compress every
# row of every frame with no filter, as both encoders do for these frames,
# and must give the same bytes.
#
#   bench/wine-deflate.sh [FRAMES.rgba]
#   FRAMES=120 RUNS=5 CORES=8 bench/wine-deflate.sh
#
# The frames default to out/bench/frames.rgba: the 8-bit RGBA that
# bench/export-throughput.sh gives ffmpeg, so that the figures here go with
# its plug-in-to-ffmpeg figure. On CORES cores (default 1; `taskset -c
# 0-(CORES-1)`) one thread a core shares the frames out as the export's
# workers do, in one process: with Wine's zlib, that is as fast as any
# export through Wine's GDI+ can be there. Each build runs RUNS times, in
# alternating order; the best run counts.
set -euo pipefail
cd "$(dirname "$0")/.."
if [ -z "${PEVROSA_IN_WINE_SESSION:-}" ]; then
  PEVROSA_IN_WINE_SESSION=1 exec scripts/wine-session.sh "$0" "$@"
fi

input=$(realpath -m "${1:-out/bench/frames.rgba}")
if [ ! -f "$input" ]; then
  echo "wine-deflate: no $input: bench/export-throughput.sh leaves its frames there" >&2
  exit 2
fi
frames=${FRAMES:-60}
runs=${RUNS:-3}
cores=${CORES:-1}
build_dir=${PEVROSA_BUILD_DIR:-build/windows}

# zlib's header for each build, and Debian's library for the native one.
scripts/setup.sh zlib1g-dev libz-mingw-w64-dev
cmake --preset windows -B "$build_dir" >/dev/null
cmake --build "$build_dir" --target deflate_bench >/dev/null
cmake --preset native-bench >/dev/null
cmake --build build/native-bench --target deflate_bench >/dev/null

# Prints "milliseconds frames/s bytes" for one run of the build named $1.
run() {
  local line
  if [ "$1" = wine ]; then
    line=$(taskset -c "0-$((cores - 1))" wine "$build_dir/bench/deflate_bench.exe" "Z:$input" \
      "$frames" "$cores" </dev/null) || return 1
  else
    line=$(taskset -c "0-$((cores - 1))" build/native-bench/bench/deflate_bench "$input" \
      "$frames" "$cores") || return 1
  fi
  sed -E 's/.*: ([0-9.]+) ms a frame, ([0-9.]+) frames.s, ([0-9]+) bytes.*/\1 \2 \3/' <<<"$line"
}

cores_text="$cores cores"
if [ "$cores" = 1 ]; then cores_text="1 core"; fi
echo "$frames frames of 1920 x 1080 from $input on $cores_text, a thread each, best of $runs runs"
declare -A best best_rate bytes
for r in $(seq "$runs"); do
  order=(wine native)
  if ((r % 2 == 0)); then order=(native wine); fi
  for build in "${order[@]}"; do
    result=$(run "$build") || {
      echo "wine-deflate: FAILED: the $build build did not finish" >&2
      exit 1
    }
    read -r ms rate size <<<"$result"
    printf '%-6s run %d: %8.2f ms a frame, %6.2f frames/s\n' "$build" "$r" "$ms" "$rate"
    if [ -z "${best[$build]:-}" ] || awk "BEGIN { exit !($rate > ${best_rate[$build]}) }"; then
      best[$build]=$ms
      best_rate[$build]=$rate
    fi
    bytes[$build]=$size
  done
done
if [ "${bytes[wine]}" != "${bytes[native]}" ]; then
  echo "wine-deflate: FAILED: the two zlibs gave ${bytes[wine]} and ${bytes[native]} bytes" >&2
  exit 1
fi

echo
printf "Wine's zlib1.dll (GDI+'s deflate):  %8.2f ms a frame, %6.2f frames/s\n" \
  "${best[wine]}" "${best_rate[wine]}"
printf "Debian's libz (ffmpeg's deflate):    %8.2f ms a frame, %6.2f frames/s\n" \
  "${best[native]}" "${best_rate[native]}"
printf 'Wine / Debian, time a frame:         %8.2f\n' \
  "$(awk "BEGIN { print ${best[wine]} / ${best[native]} }")"
echo "both gave $((bytes[wine] / frames)) bytes a frame"
