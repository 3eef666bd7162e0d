#!/usr/bin/env bash
# Two builds of the plug-in against each other: exports of the same 1920 x
# 1080 frames, one build's and then the other's in turn, on one core count,
# and what the later build gains or loses in frames per second.
#
#   bench/compare-plugins.sh BEFORE.auo2 AFTER.auo2
#   CORES=8 PAIRS=30 FRAMES=120 bench/compare-plugins.sh BEFORE.auo2 AFTER.auo2
#
# On a shared machine the speed of the same build drifts by several per cent
# within minutes, more than a small change costs. Exports taken in pairs, one
# right after the other and in alternating order, see the same drift; so the
# figure that counts is the ratio within each pair: its mean with its
# standard error, and its median.
#
# Both builds run under this tree's pevrosa-host, which preloads a raw clip
# of the demo clip's frames made once before the first pair, so that only
# the plug-in's own time is measured. The two builds' files must be byte for
# byte the same.
set -euo pipefail
cd "$(dirname "$0")/.."
if [ $# -ne 2 ]; then
  echo "usage: bench/compare-plugins.sh BEFORE.auo2 AFTER.auo2" >&2
  exit 2
fi
before=$(realpath "$1")
after=$(realpath "$2")
if [ -z "${PEVROSA_IN_WINE_SESSION:-}" ]; then
  PEVROSA_IN_WINE_SESSION=1 exec scripts/wine-session.sh "$0" "$before" "$after"
fi

cores=${CORES:-$(nproc)}
pairs=${PAIRS:-20}
frames=${FRAMES:-120}
build_dir=${PEVROSA_BUILD_DIR:-build/windows}
work=$(realpath -m "${PEVROSA_BENCH_DIR:-out/compare}")

cmake --preset windows -B "$build_dir" >/dev/null
cmake --build "$build_dir" -j "$(nproc)" --target pevrosa-host >/dev/null
python=$(sed -n 's/^Python3_EXECUTABLE:[A-Z]*=//p' "$build_dir/CMakeCache.txt")
host="$build_dir/host/pevrosa-host.exe"

rm -rf "$work"
mkdir -p "$work/before" "$work/after"
wine "$host" clip --out "Z:$work/clip.raw" --width 1920 --height 1080 --frames "$frames" \
  </dev/null >/dev/null

# Exports the clip through plug-in $1 into folder $2; prints its frames/s.
export_with() {
  rm -rf "${2:?}"/*
  taskset -c "0-$((cores - 1))" wine "$host" export "$1" "Z:$2/shot.png" \
    --input "Z:$work/clip.raw" --width 1920 --height 1080 --frames "$frames" --preload \
    --summary-json "$work/summary.json" </dev/null >/dev/null 2>&1 || {
    echo "compare: FAILED: the export through $1 failed" >&2
    exit 1
  }
  "$python" -c '
import json, sys
with open(sys.argv[1], encoding="utf-8") as file:
    summary = json.load(file)
print("%.2f" % summary["frames_per_second"])
' "$work/summary.json"
}

echo "$frames frames of 1920 x 1080 on $cores cores, $pairs pairs"
echo "before: $before"
echo "after:  $after"
results=()
for pair in $(seq "$pairs"); do
  if ((pair % 2)); then
    fps_before=$(export_with "$before" "$work/before")
    fps_after=$(export_with "$after" "$work/after")
  else
    fps_after=$(export_with "$after" "$work/after")
    fps_before=$(export_with "$before" "$work/before")
  fi
  if ! diff -r -q "$work/before" "$work/after" >/dev/null; then
    echo "compare: FAILED: the two builds wrote different files" >&2
    diff -r -q "$work/before" "$work/after" >&2 || true
    exit 1
  fi
  printf 'pair %2d: before %7.2f, after %7.2f frames/s\n' "$pair" "$fps_before" "$fps_after"
  results+=("$fps_before $fps_after")
done

printf '%s\n' "${results[@]}" | "$python" -c '
import math, statistics, sys
pairs = [tuple(map(float, line.split())) for line in sys.stdin]
ratios = [after / before for before, after in pairs]
error = statistics.stdev(ratios) / math.sqrt(len(ratios)) if len(ratios) > 1 else float("nan")
print(f"mean frames/s: before {statistics.mean(b for b, _ in pairs):.2f}, "
      f"after {statistics.mean(a for _, a in pairs):.2f}")
print(f"after / before: mean {statistics.mean(ratios):.3f} +- {error:.3f} (standard error), "
      f"median {statistics.median(ratios):.3f}; after faster in {sum(r > 1 for r in ratios)} "
      f"of {len(ratios)} pairs")
'
