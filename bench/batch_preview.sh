#!/usr/bin/env bash
# A library previewed at once: FILES small drawings of the benchmark's
# generator (about 170 KB each), previewed by velmora-tool preview --out-dir
# on one worker and on one per core, alternating, ROUNDS times; the outputs
# must be equal byte for byte, and the speed-up is printed.
# Usage: bench/batch_preview.sh [BUILD_DIR] [FILES] [ROUNDS] (default build/, 1000, 3).
set -euo pipefail
cd "$(dirname "$0")/.."
build=${1:-build}
files=${2:-1000}
rounds=${3:-3}
cmake --build "$build" -j2 --target velmora-tool dxf_scale >/dev/null
bin=$build/bin
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
mkdir -p "$work/in"
"$bin/dxf_scale" make 0.002 "$work/one.dxf"
for i in $(seq "$files"); do
  mkdir -p "$work/in/$((i % 10))"
  cp "$work/one.dxf" "$work/in/$((i % 10))/part$i.dxf"
done
cores=$(nproc)
one=() all=()
for _ in $(seq "$rounds"); do
  rm -rf "$work/out1" "$work/outN"
  s1=$( { /usr/bin/time -f %e "$bin/velmora-tool" preview "$work/in" --out-dir "$work/out1" --jobs 1 >/dev/null; } 2>&1 | tail -1)
  sN=$( { /usr/bin/time -f %e "$bin/velmora-tool" preview "$work/in" --out-dir "$work/outN" >/dev/null; } 2>&1 | tail -1)
  one+=("$s1"); all+=("$sN")
  diff -r "$work/out1" "$work/outN" >/dev/null || { echo "batch_preview: the outputs differ" >&2; exit 1; }
done
median() { printf '%s\n' "$@" | sort -g | awk '{ v[NR] = $1 } END { print v[int((NR + 1) / 2)] }'; }
m1=$(median "${one[@]}"); mN=$(median "${all[@]}")
awk -v f="$files" -v c="$cores" -v a="$m1" -v b="$mN" 'BEGIN {
  printf "%d files: one worker %.2f s, %d workers %.2f s: %.2f x faster (goal >= 1.8 on 2 cores); outputs equal byte for byte\n",
    f, a, c, b, a / b }'
