#!/usr/bin/env bash
# SPDX-License-Identifier: MIT
# Makes docs/font-sheet.png, the manual's picture of a PNG font sheet: runica-script grabs
# every character from space to Z off SAMPLE.CEL with the 10x10 box and SAVEs the font,
# then runica-convert draws it in the demo palette.
set -euo pipefail
build=${1:-build}
root=$(cd "$(dirname "$0")/.." && pwd)
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
mkdir -p "$work/run"
cp "$root/$build/demo/"* "$work/run/"

# The SAMPLE.CEL grid: 20x20 cells, 16 to a row from y = 60; the box outline at the cell's
# corner + 4 holds exactly the glyph.
{
  printf 'move 20 3\nclick\nclick\nmove 20 13\nclick\n'   # SCREEN, LOAD CEL
  printf 'key enter\nkey down\nkey down\nkey enter\n'      # SAMPLE.CEL
  printf 'move 300 3\nclick\n'                             # RETURN
  for code in $(seq 32 90); do
    k=$((code - 32))
    printf 'move %d %d\n' $((20 * (k % 16) + 4)) $((60 + 20 * (k / 16) + 4))
    printf -v char "\\$(printf '%03o' "$code")"
    if [ "$code" -eq 32 ]; then echo 'key space'; else echo "key $char"; fi
    echo 'key y'
  done
  printf 'move 160 3\nclick\nclick\nmove 160 25\nclick\n' # LETTERS, SAVE
  printf 'type SAMPLE\nkey enter\nmove 300 3\nclick\n'
} >"$work/sheet.script"

(cd "$work/run" && "$root/$build/runica-script" "$work/sheet.script" >/dev/null 2>&1) || true
"$root/$build/runica-convert" font "$work/run/SAMPLE" --size 10x10 "$root/docs/font-sheet.png" \
  --palette "$work/run/PALLETTE.COL" >/dev/null
echo docs/font-sheet.png
