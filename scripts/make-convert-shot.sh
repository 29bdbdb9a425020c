#!/usr/bin/env bash
# SPDX-License-Identifier: MIT
# Makes docs/convert-picture.png, the manual's picture of a picture brought in: a
# true-colour picture of thousands of colours goes through runica-convert, then Runica shows
# it after LOAD CEL alone (left, in PALLETTE.COL's colours) and after LOAD PAL of its own
# palette (right).
set -euo pipefail
build=${1:-build}
root=$(cd "$(dirname "$0")/.." && pwd)
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
mkdir -p "$work/run" "$work/out"
# Debian's ImageMagick (package imagemagick) by its full path: a `convert` earlier on PATH
# may be another program of that name.
magick=/usr/bin/convert
if ! "$magick" -version 2>/dev/null | grep ImageMagick >/dev/null; then
  echo "$0: $magick is not ImageMagick's convert: apt-get install imagemagick" >&2
  exit 1
fi
cp "$root/$build/demo/"* "$work/run/"
rm "$work/run/SAMPLE.CEL"

# A 640x400 "photo": a seeded plasma, softened, with a bright disc and a dark bar on it.
"$magick" -seed 7 -size 640x400 plasma:fractal -blur 0x3 \
  -fill '#f0e0a0' -draw 'circle 470,130 470,200' -fill '#202040' -draw 'rectangle 60,300 580,340' \
  "$work/photo.png"
"$root/$build/runica-convert" picture "$work/photo.png" "$work/run/0.CEL" --palette "$work/run/0.COL" \
  --fit scale --dither >/dev/null

# Lists: "*.cel" is ., .., 0.CEL; "*.*" is ., .., 0.CEL, 0.COL, ...
cat >"$work/convert.script" <<'SCRIPT'
move 20 3
click
click
move 20 13
click
key enter
key down
key down
key enter
idle 1
shot alone
move 300 3
click
move 90 3
click
click
move 90 13
click
key enter
key down
key down
key down
key enter
idle 1
shot own
SCRIPT
(cd "$work/run" && "$root/$build/runica-script" "$work/convert.script" --shots "$work/out" >/dev/null 2>&1) || true
"$magick" "$work/out/alone.png" -size 6x200 xc:white "$work/out/own.png" +append "$root/docs/convert-picture.png"
echo docs/convert-picture.png
