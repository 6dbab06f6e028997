#!/bin/bash
# The sample run on Windows (scripts/run-sample.sh --windows): builds the
# Windows tree and the download velmora-windows.zip, unpacks it into a folder
# with a Japanese name (BUILD_DIR/サンプル実行/ベルモラ), starts
# velmora-hostsim.exe on the bundled drawing and the unpacked velmora.exe
# beside it under Wine on a virtual display, drives the window from another
# process as a user would (get the blocks, make all thumbnails, write three
# blocks into the library, look at both tabs) and saves both tabs with every
# thumbnail below them in BUILD_DIR/velmora-sample.png. The thumbnails stay in
# the unpacked folder's BMP; when the Linux sample run's are in build/bin/BMP,
# they are compared byte for byte (exit 1 when any differs).
#   scripts/windows-sample.sh [BUILD_DIR]   (default build-windows)
set -euo pipefail
cd "$(dirname "$0")/.."
build=${1:-build-windows}
scripts/install-deps.sh
scripts/install-deps.sh --windows
echo "windows-sample: building the Windows programs (several minutes the first time)"
cmake -S . -B "$build" -DCMAKE_TOOLCHAIN_FILE=cmake/mingw-w64-x86_64.cmake >/dev/null
cmake --build "$build" -j2 --target velmora velmora-hostsim velmora-tool velmora-window-drive velmora-thumbnails
# The package holds only these programs: it is packed without building the rest.
echo "windows-sample: packing $build/velmora-windows.zip"
(cd "$build" && cpack -G ZIP >/dev/null)

bin=$PWD/$build/bin
title="Velmora 1.20 (2024/06/22)"
shot=$PWD/$build/velmora-sample.png
work=$PWD/$build/sample
log=$PWD/$build/hostsim.log
# UTF-8, so that Wine reads the Japanese folder names as they are.
export WINEPREFIX=$PWD/$build/wine-prefix WINEDEBUG=-all WINEDLLOVERRIDES="mscoree,mshtml=" LC_ALL=C.UTF-8
drive() { wine "$bin/velmora-window-drive.exe" "$@" | tr -d '\r'; }
rm -rf "$work"
mkdir -p "$work"
: >"$log"
zip=$PWD/$build/velmora-windows.zip
tool="$PWD/$build/サンプル 実行/ベルモラ"  # a space and Japanese, as a user's folder may hold
rm -rf "$tool"
mkdir -p "$tool"
(cd "$tool" && cmake -E tar xf "$zip")
echo "windows-sample: unpacked into $tool; starting the host and the window under Wine"

Xvfb -displayfd 3 -screen 0 1024x600x24 -nolisten tcp 3>"$work/display" >/dev/null 2>&1 &
xvfb=$!
trap 'wineserver -k 2>/dev/null || true; scripts/wine-prefix.sh; kill $xvfb 2>/dev/null || true' EXIT
for _ in $(seq 50); do [[ -s $work/display ]] && break; sleep 0.1; done
export DISPLAY=:$(cat "$work/display")
[[ -f $WINEPREFIX/system.reg ]] || wineboot -i >"$build/wine-prefix.log" 2>&1 || true
WINE_DESKTOP_SIZE=1024x600 scripts/wine-prefix.sh --display

wine "$bin/velmora-hostsim.exe" samples/sample.dxf --log "$log" >"$work/hostsim.out" 2>&1 &
for _ in $(seq 100); do
  wine "$bin/velmora-tool.exe" host blocks >/dev/null 2>&1 && break
  sleep 0.2
done
echo "windows-sample: velmora-hostsim.exe serves samples/sample.dxf as \"nanoCAD 5\" (its log: $log)"

# The window in the corner of the display, away from the host's.
printf '[Form]\r\nLeft=0\r\nTop=0\r\n' >"$tool/velmora.ini"
(cd "$tool" && exec wine velmora.exe) >"$work/velmora.out" 2>&1 &
drive wait "$title" 60 || { echo "windows-sample: the window did not open" >&2; exit 1; }
sleep 1
drive click "$title" "nanoCAD からブロックを取得"
blocks=$(drive rows "$title")
(( blocks > 0 )) || { echo "windows-sample: no block was listed; see $log" >&2; exit 1; }
drive click "$title" "すべて作成"
for row in 0 1 2; do
  drive select "$title" $row
  drive click "$title" "WBLOCK"
done
drive select "$title" 1
sleep 1
import -window root -crop 340x330+0+0 +repage "$work/blocks.png"
drive tab "$title" 1
drive select "$title" 0
sleep 1
import -window root -crop 340x330+0+0 +repage "$work/library.png"
drive close "$title"
drive close "nanoCAD 5" || true

# Every thumbnail with its block's name below it, by name.
thumbnails=()
while IFS= read -r -d '' bmp; do thumbnails+=("$bmp"); done < <(find "$tool/BMP" -name '*.bmp' -print0 | sort -z)
montage -background '#202020' -fill white -font /usr/share/fonts/opentype/ipafont-gothic/ipagp.ttf \
  -pointsize 12 -label '%t' "${thumbnails[@]}" -tile 6x -geometry +6+6 "$work/thumbnails.png"
convert "$work/blocks.png" "$work/library.png" +append "$work/thumbnails.png" -background '#202020' -gravity west \
  -append +repage "$shot"
echo "windows-sample: $blocks blocks listed, ${#thumbnails[@]} thumbnails in $tool/BMP, written blocks in $tool/DWG"

linux="build/sample ツール/BMP"
if [[ -d $linux ]]; then
  differ=0
  for bmp in "${thumbnails[@]}"; do
    cmp -s "$bmp" "$linux/$(basename "$bmp")" || { echo "windows-sample: $(basename "$bmp") differs"; differ=1; }
  done
  (( differ )) && exit 1
  echo "windows-sample: every thumbnail is byte-identical to the Linux sample run's in $linux"
else
  echo "windows-sample: no Linux sample run's thumbnails in $linux to compare with (run scripts/run-sample.sh first)"
fi
echo "windows-sample: screenshot of both tabs and all thumbnails: $shot"
