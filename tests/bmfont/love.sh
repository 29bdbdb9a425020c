#!/usr/bin/env bash
# SPDX-License-Identifier: MIT
# tests/bmfont/love.sh — LÖVE reads a BMFont of runica-convert's: SAMPLE.CEL's grid grabbed
# as a font and written as OUT.fnt, printed by LÖVE on a canvas under a private Xvfb and
# compared pixel for pixel with the font file (love/main.lua), at advance W and W + 1.
#   love.sh RUNICA-CONVERT DEMO-DIR
set -euo pipefail
convert=$1 demo=$2
here=$(dirname "$(realpath "$0")")
source "$here/../xvfb/xvfb_common.bash"
need_tools love Xvfb
start_xvfb
# LÖVE keeps its save folder under the home folder.
export HOME="$WORK/home" XDG_DATA_HOME="$WORK/home/.local/share"
mkdir -p "$HOME"

"$convert" grab "$demo/SAMPLE.CEL" --cell 10x10 --origin 5,65 --gap 10,10 "$WORK/FONT" >/dev/null
for spacing in 0 1; do
  game="$WORK/game$spacing"
  mkdir -p "$game"
  cp "$here/love/main.lua" "$here/love/conf.lua" "$game/"
  "$convert" font "$WORK/FONT" --size 10x10 "$game/sample.fnt" --palette "$demo/PALLETTE.COL" \
    --spacing "$spacing" >/dev/null
  timeout 60 love "$game" sample.fnt "$WORK/FONT" "$demo/PALLETTE.COL" 10 10 $((10 + spacing)) 0 \
    "HELLO, WORLD! 0123456789 ABCXYZ" || fail "LÖVE with --spacing $spacing (exit $?)"
done
