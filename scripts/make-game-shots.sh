#!/usr/bin/env bash
# SPDX-License-Identifier: MIT
# Makes docs/game-love.png and docs/game-web.png, the README's pictures of "From a sheet to
# your game": a 16x16 code page 437 sheet drawn from Debian's VGA console font and the 95
# printable ASCII characters drawn from DejaVu Sans Mono in one colour, each grabbed straight to a
# BMFont (shown by LÖVE under a private Xvfb) and a WOFF2 font (shown by headless Chromium).
set -euo pipefail
build=${1:-build}
root=$(cd "$(dirname "$0")/.." && pwd)
convert="$root/$build/runica-convert"
source "$root/tests/xvfb/xvfb_common.bash"
need_tools love chromium /usr/bin/convert
start_xvfb
export HOME="$WORK/home" XDG_DATA_HOME="$WORK/home/.local/share"
mkdir -p "$HOME"

# The sheets.
python3 "$root/tests/fonts/psf_tool.py" sheet /usr/share/consolefonts/default8x16.psf.gz "$WORK/cp437.ppm" \
  --positions --ink 55FF55 --paper 000000
/usr/bin/convert "$WORK/cp437.ppm" "PNG24:$WORK/cp437.png"
make=(/usr/bin/convert -size 192x120 xc:'#000000' -font /usr/share/fonts/truetype/dejavu/DejaVuSansMono.ttf
      -pointsize 15 +antialias -fill '#F0C050' -gravity NorthWest)
for code in $(seq 32 126); do
  k=$((code - 32))
  char=$(printf "\\$(printf '%03o' "$code")")
  case "$char" in %) char=%% ;; \\) char='\\\\' ;; esac
  make+=(-annotate "+$((k % 16 * 12 + 1))+$((k / 16 * 20 + 1))" "$char")
done
"${make[@]}" "PNG24:$WORK/ascii.png"

game="$WORK/game"
mkdir -p "$game"
cp "$root/scripts/game-shot/main.lua" "$root/scripts/game-shot/conf.lua" "$game/"
"$convert" grab "$WORK/cp437.png" --cell 8x16 --code-page 437 "$game/term.fnt" >/dev/null
"$convert" grab "$WORK/ascii.png" --cell 12x20 "$game/game.fnt" --proportional >/dev/null
"$convert" grab "$WORK/cp437.png" --cell 8x16 --code-page 437 "$WORK/term.woff2" --family Term >/dev/null
"$convert" grab "$WORK/ascii.png" --cell 12x20 "$WORK/game.woff2" --proportional --family Game >/dev/null

room=$'\u2554\u2550\u2550\u2550\u2550\u2550\u2557 \u2591\u2592\u2593\u2588 \u263A \u2665 @'
timeout 30 love "$game" "$root/docs/game-love.png" 2 term.fnt "$room" game.fnt "Proportional: The quick brown fox jumps."

cat >"$WORK/page.html" <<HTML
<!DOCTYPE html><html><head><meta charset="utf-8"><style>
@font-face { font-family: Term; src: url("term.woff2") format("woff2"); }
@font-face { font-family: Game; src: url("game.woff2") format("woff2"); }
html, body { margin: 0; background: #f4f1ea; }
p { margin: 12px 16px; white-space: pre; }
.term { font: 32px/32px Term; color: #206020; }
.game { font: 40px/40px Game; color: #802020; }
</style></head><body>
<p class="term">$room</p>
<p class="game">Proportional: The quick brown fox jumps.</p>
<p class="game" style="color: #202080">On a page, in CSS color.</p>
</body></html>
HTML
sandbox=()
[ "$(id -u)" = 0 ] && sandbox=(--no-sandbox)
timeout 30 chromium --headless "${sandbox[@]}" --disable-gpu --no-first-run --disable-background-networking \
  --disable-component-update --disable-sync --user-data-dir="$WORK/chromium" --force-device-scale-factor=1 \
  --hide-scrollbars --window-size=900,200 --screenshot="$root/docs/game-web.png" --virtual-time-budget=5000 \
  "file://$WORK/page.html" 2>/dev/null
echo docs/game-love.png docs/game-web.png
