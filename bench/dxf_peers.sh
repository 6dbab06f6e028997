#!/usr/bin/env bash
# The DXF preview against its peers, side by side in one run: on a drawing
# written by another program (python3-ezdxf, bench/peer_dxf.py) and on the
# benchmark's own (dxf_scale make 1), each of
#   preview  velmora-tool preview FILE OUT.bmp (the whole preview)
#   read     dxf_scale FILE (the read alone, in its report)
#   peer     dxflib_count FILE (Debian's libdxflib, parse only, storing nothing)
#   floor    dxf_floor FILE (map, split lines, convert every real)
# runs ROUNDS times, alternating; the medians, the ratios and the peaks are
# printed. Usage: bench/dxf_peers.sh [BUILD_DIR] [GROUPS] [ROUNDS]
# (default build/, 65000 groups: about 86 MB, 3 rounds). The peer drawing is
# kept in BUILD_DIR/bench-peers/ for the next run.
set -euo pipefail
cd "$(dirname "$0")/.."
build=${1:-build}
groups=${2:-65000}
rounds=${3:-3}
scripts/install-deps.sh --bench
cmake -S . -B "$build" >/dev/null
cmake --build "$build" -j2 --target velmora-tool dxf_scale dxf_floor dxflib_count >/dev/null
bin=$build/bin
work=$build/bench-peers
mkdir -p "$work"
peer=$work/peer-$groups.dxf
[[ -s $peer ]] || { echo "dxf_peers: writing $peer with python3-ezdxf"; /usr/bin/python3 bench/peer_dxf.py "$groups" "$peer"; }
own=$work/own.dxf
[[ -s $own ]] || "$bin/dxf_scale" make 1 "$own"

# One timed run: "SECONDS PEAK_KB" on stdout.
timed() { /usr/bin/time -f '%e %M' -o "$work/time" "$@" >"$work/out" 2>&1; cat "$work/time"; }
median() { sort -g | awk '{ v[NR] = $1 } END { print v[int((NR + 1) / 2)] }'; }

for file in "$peer" "$own"; do
  mb=$(awk -v b="$(stat -c %s "$file")" 'BEGIN { printf "%.1f", b / 1e6 }')
  : >"$work/preview" ; : >"$work/read"; : >"$work/peer"; : >"$work/floor"; : >"$work/peaks"
  for _ in $(seq "$rounds"); do
    read -r s kb < <(timed "$bin/velmora-tool" preview "$file" "$work/out.bmp"); echo "$s" >>"$work/preview"
    echo "preview $kb" >>"$work/peaks"
    timed "$bin/dxf_scale" "$file" >/dev/null
    sed -nE 's/.*read ([0-9.]+) s.*/\1/p' "$work/out" >>"$work/read"
    read -r s kb < <(timed "$bin/dxflib_count" "$file"); echo "$s" >>"$work/peer"
    read -r s kb < <(timed "$bin/dxf_floor" "$file"); echo "$s" >>"$work/floor"
  done
  preview=$(median <"$work/preview"); readonly_s=$(median <"$work/read")
  peerparse=$(median <"$work/peer"); floor=$(median <"$work/floor")
  peak=$(awk '$1 == "preview" { print $2 }' "$work/peaks" | sort -n | tail -1)
  awk -v f="$(basename "$file")" -v mb="$mb" -v p="$preview" -v r="$readonly_s" -v q="$peerparse" -v fl="$floor" \
      -v kb="$peak" 'BEGIN {
    printf "%s (%s MB): preview %.2f s, read %.2f s, peer parse %.2f s, floor %.2f s\n", f, mb, p, r, q, fl
    printf "  preview / peer parse %.2f (goal <= 0.4); floor / read %.2f (goal >= 0.5); peak %.2f x the file (goal <= 3)\n",
      p / q, fl / r, kb * 1024 / (mb * 1e6)
  }'
done
