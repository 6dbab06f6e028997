#!/usr/bin/env bash
# Two builds of velmora-tool must give the same results: for each DXF file,
# `dump`, `dump --normalized` and `preview` (the BMP), their standard output,
# standard error and exit status, byte for byte.
# Usage: bench/same_output.sh OLD_TOOL NEW_TOOL FILE_OR_DIR...
# Prints the files that differ and a count; exits 1 when any differs.
set -euo pipefail
old=$1 new=$2
shift 2
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
run() {  # TOOL TAG FILE: every result of one tool on one file into $work/TAG.*
  local tool=$1 tag=$2 file=$3 status
  status=0; "$tool" dump "$file" >"$work/$tag.dump" 2>"$work/$tag.dump.err" || status=$?; echo "$status" >>"$work/$tag.dump.err"
  status=0; "$tool" dump "$file" --normalized >"$work/$tag.norm" 2>"$work/$tag.norm.err" || status=$?; echo "$status" >>"$work/$tag.norm.err"
  rm -f "$work/$tag.bmp"
  status=0; "$tool" preview "$file" "$work/$tag.bmp" >"$work/$tag.prev" 2>&1 || status=$?; echo "$status" >>"$work/$tag.prev"
}
files=0 differ=0
while IFS= read -r -d '' file; do
  files=$((files + 1))
  run "$old" a "$file"
  run "$new" b "$file"
  for part in dump dump.err norm norm.err prev bmp; do
    if ! cmp -s "$work/a.$part" "$work/b.$part"; then
      echo "differs ($part): $file"
      differ=$((differ + 1))
      break
    fi
  done
done < <(find "$@" -type f -print0 | sort -z)
echo "same_output: $files files, $differ differ"
(( differ == 0 ))
