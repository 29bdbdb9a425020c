#!/usr/bin/env bash
# SPDX-License-Identifier: MIT
# Makes docs/sample-text.png, the manual's picture of `runica-convert sample`: SAMPLE.CEL's
# grid grabbed as a font in one step, then "HELLO, WORLD" set in it, four times its size.
set -euo pipefail
build=${1:-build}
root=$(cd "$(dirname "$0")/.." && pwd)
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
"$root/$build/runica-convert" grab "$root/$build/demo/SAMPLE.CEL" --cell 10x10 --origin 5,65 --gap 10,10 \
  "$work/SAMPLE" >/dev/null
"$root/$build/runica-convert" sample "$work/SAMPLE" --size 10x10 --text "HELLO, WORLD" \
  "$root/docs/sample-text.png" --scale 4 --palette "$root/$build/demo/PALLETTE.COL" >/dev/null
echo docs/sample-text.png
