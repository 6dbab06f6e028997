#!/usr/bin/env bash
# The DXF preview against its peers, side by side in one run: on a drawing
# written by another program (python3-ezdxf, bench/peer_dxf.py) and on the
# benchmark's own (dxf_scale make 1), each of
#   preview  velmora-tool preview FILE OUT.bmp (the whole preview)
#   read     dxf_scale FILE (the read alone, in its report)
#   peer     dxflib_count FILE (Debian's libdxflib, parse only, storing nothing)
#   floor    dxf_floor FILE (map, split lines, convert every real)
#   base     $BASE_TOOL preview FILE OUT.bmp, when BASE_TOOL names another
#            build's velmora-tool (today's, say), for a side-by-side figure
# runs ROUNDS times, alternating; the medians, the ratios and the peaks are
# printed. Usage: bench/dxf_peers.sh [BUILD_DIR] [GROUPS] [ROUNDS]
# (default build/, 65000 groups: about 86 MB, 3 rounds). The peer drawing is
# kept in BUILD_DIR/bench-peers/ for the next run. With LINEAR=1 the peer
# drawing is also written at half and at twice GROUPS, and the preview is
# timed on all three.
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
  mb=$(awk -v b="$(stat -L -c %s "$file")" 'BEGIN { printf "%.1f", b / 1e6 }')
  : >"$work/preview" ; : >"$work/read"; : >"$work/peer"; : >"$work/floor"; : >"$work/peaks"; : >"$work/base"
  for _ in $(seq "$rounds"); do
    if [[ -n ${BASE_TOOL:-} ]]; then
      read -r s kb < <(timed "$BASE_TOOL" preview "$file" "$work/base.bmp"); echo "$s $kb" >>"$work/base"
    fi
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
  if [[ -n ${BASE_TOOL:-} ]]; then
    cmp -s "$work/out.bmp" "$work/base.bmp" || echo "dxf_peers: the base build drew another picture" >&2
    awk -v p="$preview" -v m="$(cut -d' ' -f1 "$work/base" | median)" -v mb="$mb" \
        -v kb="$(cut -d' ' -f2 "$work/base" | sort -n | tail -1)" 'BEGIN {
      printf "  base build: preview %.2f s, peak %.2f x the file; this build takes %.2f x its time\n",
        m, kb * 1024 / (mb * 1e6), p / m
    }'
  fi
done

if [[ ${LINEAR:-} == 1 ]]; then
  echo "linear: the preview of the peer drawing at half, once and twice $groups groups"
  for g in $((groups / 2)) "$groups" $((groups * 2)); do
    f=$work/peer-$g.dxf
    [[ -s $f ]] || /usr/bin/python3 bench/peer_dxf.py "$g" "$f"
    : >"$work/preview"
    for _ in $(seq "$rounds"); do
      read -r s kb < <(timed "$bin/velmora-tool" preview "$f" "$work/out.bmp"); echo "$s" >>"$work/preview"
    done
    awk -v g="$g" -v mb="$(stat -L -c %s "$f")" -v s="$(median <"$work/preview")" \
      'BEGIN { printf "  %d groups (%.1f MB): %.2f s, %.1f MB/s\n", g, mb / 1e6, s, mb / 1e6 / s }'
  done
fi
