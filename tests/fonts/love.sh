#!/usr/bin/env bash
# SPDX-License-Identifier: MIT
# tests/fonts/love.sh — fonts a game can ship, as LÖVE reads them under a private Xvfb, each
# compared pixel for pixel with the sheet it was made of (love_sheet/main.lua):
#  - one glyph stored on background 1: the BMFont holds it and space only, "A A" is drawn
#    with a transparent gap;
#  - the 95 printable ASCII characters drawn by ImageMagick from DejaVu Sans Mono in
#    shades of one colour, grabbed straight to .fnt: the lower case in its exact colours;
#    with --proportional, each width the ink's plus the spacing, "I" narrower than "W",
#    and the same widths in the BDF's DWIDTH, which bdftopcf takes;
#  - sheets drawn from two Debian console fonts with descenders (VGA 8x16, Terminus 10x20),
#    grabbed with --baseline auto: their ascent and descent in the BDF and the BMFont, LÖVE's
#    baseline and the rows under it.
#   love.sh RUNICA-CONVERT
set -euo pipefail
convert=$1
here=$(dirname "$(realpath "$0")")
source "$here/../xvfb/xvfb_common.bash"
missing() {
  # The clients are on the test install list: missing where CI runs is a failure.
  [ -n "${CI:-}" ] && fail "$1 is not installed (scripts/install-deps.sh --tests)"
  echo "SKIPPED: $1 is not installed"
  exit 77
}
for tool in love Xvfb xwininfo /usr/bin/convert bdftopcf python3; do
  command -v "$tool" >/dev/null 2>&1 || missing "$tool"
done
ttf=/usr/share/fonts/truetype/dejavu/DejaVuSansMono.ttf
[ -f "$ttf" ] || missing "$ttf (fonts-dejavu-core)"
for f in Uni2-VGA16 Uni2-Terminus20x10; do
  [ -f "/usr/share/consolefonts/$f.psf.gz" ] || missing "$f.psf.gz (console-setup-linux)"
done
start_xvfb
export HOME="$WORK/home" XDG_DATA_HOME="$WORK/home/.local/share"
mkdir -p "$HOME"
game="$WORK/game"
mkdir -p "$game"
cp "$here/love_sheet/main.lua" "$here/love_sheet/conf.lua" "$game/"

# love_check FNT SHEET W H COLUMNS FIRST BACKGROUND SPACING PROPORTIONAL SPACE TEXT: LÖVE's
# metrics lines on standard output.
love_check() {
  timeout 30 love "$game" "$@" || fail "LÖVE: $1 is not the sheet $2 (exit $?)"
}
metric() { grep "^$1 " <<<"$2" | head -1 | awk '{print $NF}'; }
property() { grep "^$2 " "$1" | awk '{print $2}'; }
# The DWIDTH of code $2 in BDF $1.
dwidth() { awk -v code="$2" '$1 == "ENCODING" { e = $2 } $1 == "DWIDTH" && e == code { print $2 }' "$1"; }

# ---- one glyph on background 1 ---------------------------------------------------------
python3 - "$WORK" <<'PY'
import sys
work = sys.argv[1]
w = h = 10
font = bytearray(62 * w * h)
rows = ["..........", "....##....", "...#..#...", "..#....#..", "..######..",
        "..#....#..", "..#....#..", "..#....#..", "..........", ".........."]
k = ord('A') - 32
for column in range(w):
    for row in range(h):
        font[(k * w + column) * h + row] = 15 if rows[row][column] == '#' else 1
open(work + "/ONE.FNT", "wb").write(font)
# The same glyph as a sheet of one cell, in the power-on colours of 1 and 15.
pixels = b"".join(b"\xff\xff\xff" if c == '#' else b"\x00\x00\xaa" for r in rows for c in r)
open(work + "/one.ppm", "wb").write(b"P6\n10 10\n255\n" + pixels)
PY
/usr/bin/convert "$WORK/one.ppm" "PNG24:$WORK/one.png"
"$convert" font "$WORK/ONE.FNT" --size 10x10 "$game/one.fnt" >/dev/null
grep -q "^chars count=2$" "$game/one.fnt" || fail "one glyph: the BMFont does not hold 2 chars"
[ "$(grep '^char ' "$game/one.fnt" | sed 's/ x=.*//')" = $'char id=32\nchar id=65' ] ||
  fail "one glyph: the BMFont's chars are not space and A"
love_check one.fnt "$WORK/one.png" 10 10 1 65 0000aa 0 0 5 "A A" >/dev/null

# ---- ASCII from DejaVu Sans Mono, straight to .fnt -------------------------------------
cw=12 ch=20
make=(/usr/bin/convert -size $((16 * cw))x$((6 * ch)) xc:'#102030' -font "$ttf" -pointsize 15
      -fill '#E8B040' -gravity NorthWest)
for code in $(seq 32 126); do
  k=$((code - 32))
  char=$(printf "\\$(printf '%03o' "$code")")
  case "$char" in %) char=%% ;; \\) char='\\\\' ;; esac
  make+=(-annotate "+$((k % 16 * cw + 1))+$((k / 16 * ch + 1))" "$char")
done
"${make[@]}" "PNG24:$WORK/ascii.png"
lower=abcdefghijklmnopqrstuvwxyz
"$convert" grab "$WORK/ascii.png" --cell ${cw}x$ch "$game/ascii.fnt" >"$WORK/out.txt"
grep -q "95 glyphs (codes 32 to 126)" "$WORK/out.txt" || fail "ASCII: $(cat "$WORK/out.txt")"
grep -q "background #102030 (the commonest colour of the cells' borders)" "$WORK/out.txt" ||
  fail "ASCII: the background: $(cat "$WORK/out.txt")"
love_check ascii.fnt "$WORK/ascii.png" $cw $ch 16 32 102030 0 0 6 "$lower" >/dev/null

"$convert" grab "$WORK/ascii.png" --cell ${cw}x$ch "$game/prop.fnt" --proportional --spacing 2 >/dev/null
"$convert" grab "$WORK/ascii.png" --cell ${cw}x$ch "$WORK/prop.bdf" --proportional --spacing 2 >/dev/null
bdftopcf -o "$WORK/prop.pcf" "$WORK/prop.bdf" || fail "bdftopcf refuses the proportional BDF"
metrics=$(love_check prop.fnt "$WORK/ascii.png" $cw $ch 16 32 102030 2 1 6 "IW $lower")
i=$(metric "width I" "$metrics") w=$(metric "width W" "$metrics")
[ "$i" -lt "$w" ] || fail "proportional: I is $i wide and W $w"
[ "$(dwidth "$WORK/prop.bdf" 73)" = "$i" ] && [ "$(dwidth "$WORK/prop.bdf" 87)" = "$w" ] ||
  fail "proportional: the BDF's DWIDTH of I and W are not $i and $w"
grep -q "^char id=73 .* xadvance=$i " "$game/prop.fnt" || fail "proportional: the BMFont's xadvance of I is not $i"

# ---- the baseline of Debian's console fonts --------------------------------------------
ascii=$(printf "%s" "$(for code in $(seq 32 126); do printf "\\$(printf '%03o' "$code")"; done)")
for font in "Uni2-VGA16 8 16 12" "Uni2-Terminus20x10 10 20 16"; do
  read -r name fw fh ascent <<<"$font"
  python3 "$here/psf_tool.py" sheet "/usr/share/consolefonts/$name.psf.gz" "$WORK/$name.ppm" --chars "$ascii" \
    --ink F0F0F0 --paper 000000
  /usr/bin/convert "$WORK/$name.ppm" "PNG24:$WORK/$name.png"
  "$convert" grab "$WORK/$name.png" --cell ${fw}x$fh "$game/$name.fnt" --baseline auto >/dev/null
  "$convert" grab "$WORK/$name.png" --cell ${fw}x$fh "$WORK/$name.bdf" >/dev/null
  bdftopcf -o "$WORK/$name.pcf" "$WORK/$name.bdf" || fail "$name: bdftopcf refuses the BDF"
  [ "$(property "$WORK/$name.bdf" FONT_ASCENT)" = "$ascent" ] &&
    [ "$(property "$WORK/$name.bdf" FONT_DESCENT)" = "$((fh - ascent))" ] ||
    fail "$name: the BDF's ascent and descent are not $ascent and $((fh - ascent))"
  grep -q "^common lineHeight=$fh base=$ascent " "$game/$name.fnt" || fail "$name: the BMFont's base is not $ascent"
  metrics=$(love_check "$name.fnt" "$WORK/$name.png" "$fw" "$fh" 16 32 000000 0 0 5 "Hgjpqy")
  [ "$(metric baseline "$metrics")" = "$ascent" ] || fail "$name: LÖVE's baseline is not $ascent: $metrics"
  # LÖVE 11 reads no descent from a BMFont (getDescent is 0): the rows under its baseline.
  [ $(($(metric height "$metrics") - $(metric baseline "$metrics"))) = $((fh - ascent)) ] ||
    fail "$name: LÖVE's rows under the baseline are not $((fh - ascent)): $metrics"
done
echo "LÖVE drew every sheet as it is, at its widths and on its baseline"
