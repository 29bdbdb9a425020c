#!/usr/bin/env bash
# SPDX-License-Identifier: MIT
# runica letters.png, a 24-bit PNG of lettering on a coloured background: LETTERS.CEL and
# LETTERS.COL are written where Runica runs, and the first screen is the picture in its own
# colours, pixel for pixel runica-convert's view of those two files scaled 3x3 (integer
# scaling of a 960x720 window), and runica-script letters.png's first shot scaled the same. Then a grab at 12x10 and SAVE; a second start through
# runica-launch --last shows the same picture and palette with the box at 12x10, and SAVE
# at once writes the same font again.
# Usage: window_picture.sh RUNICA DEMO_FOLDER
set -u
RUNICA=$(realpath "$1")
DEMO=$(realpath "$2")
BUILD=$(dirname "$RUNICA")
. "$(dirname "$0")/xvfb_common.bash"
need_tools Xvfb xdotool import od perl convert cmp

start_xvfb
mkdir -p "$WORK/demo" "$WORK/pictures" "$WORK/home"
cp "$DEMO"/* "$WORK/demo/"
convert -size 320x200 xc:'#3060a0' +antialias -fill '#f0e040' -draw 'rectangle 20,20 60,90' \
  -draw 'rectangle 100,30 120,100' -fill '#e02020' -draw 'circle 200,100 240,100' \
  -draw 'rectangle 250,150 300,190' png24:"$WORK/pictures/letters.png" || fail "convert made no picture"

# The starts under test, as commands start_runica can run.
printf '#!/bin/sh\nexec "%s" "%s"\n' "$RUNICA" "$WORK/pictures/letters.png" >"$WORK/runica-letters"
printf '#!/bin/sh\nHOME="%s" RUNICA_DATA="%s" exec "%s" --last\n' "$WORK/home" "$DEMO" "$BUILD/runica-launch" \
  >"$WORK/launch-last"
chmod +x "$WORK/runica-letters" "$WORK/launch-last"

# Raw RGB `file` of the 960x720 window with the box's place (display 38..55 x 48..63) and
# the size readout's (278..312 x 178..188) painted black, in `out`.
masked() {
  convert -size 960x720 -depth 8 "rgb:$1" -fill black -draw "rectangle 114,204 167,251" \
    -draw "rectangle 834,594 938,626" -depth 8 "rgb:$2"
}

# The window shows the picture exactly as runica-convert views LETTERS.CEL in LETTERS.COL.
expect_picture_shown() {
  local what=$1
  sleep 0.3
  import -window "$WINDOW" -depth 8 "rgb:$WORK/shot.rgb" 2>/dev/null || fail "import could not take a shot"
  "$BUILD/runica-convert" view "$WORK/demo/LETTERS.CEL" "$WORK/view.png" --palette "$WORK/demo/LETTERS.COL" \
    >/dev/null || fail "runica-convert view failed"
  convert "$WORK/view.png" -scale 300% -background black -gravity center -extent 960x720 -depth 8 \
    "rgb:$WORK/view.rgb" || fail "convert could not scale the view"
  masked "$WORK/shot.rgb" "$WORK/shot-masked.rgb"
  masked "$WORK/view.rgb" "$WORK/view-masked.rgb"
  cmp -s "$WORK/shot-masked.rgb" "$WORK/view-masked.rgb" || fail "$what: the window does not show LETTERS.CEL in LETTERS.COL"
}

export RUNICA_SCALE=integer
start_runica "$WORK/runica-letters" "$DEMO"
[ -f "$WORK/demo/LETTERS.CEL" ] && [ -f "$WORK/demo/LETTERS.COL" ] || fail "no LETTERS.CEL and LETTERS.COL: $(ls "$WORK/demo")"
grep -q 'LETTERS.CEL with LETTERS.COL' "$WORK/runica.out" || fail "no line about the files: $(cat "$WORK/runica.out")"
integer_picture
expect_colours 10 "the box at its start place" "45 50 $BLUE" "40 55 $BLUE"
expect_picture_shown "the first screen"

# runica-script letters.png starts with the same first screen: its shot, scaled 3x3, is the
# window's pixel for pixel.
mkdir -p "$WORK/script"
cp "$DEMO"/* "$WORK/script/"
printf 'idle 1\nshot first\n' >"$WORK/first.script"
(cd "$WORK/script" && "$BUILD/runica-script" "$WORK/first.script" --shots "$WORK" "$WORK/pictures/letters.png" \
  >/dev/null 2>"$WORK/script.err")
[ $? = 255 ] || fail "runica-script letters.png: $(cat "$WORK/script.err")"
cmp -s "$WORK/script/LETTERS.CEL" "$WORK/demo/LETTERS.CEL" || fail "runica-script wrote another LETTERS.CEL"
convert "$WORK/first.png" -scale 300% -background black -gravity center -extent 960x720 -depth 8 \
  "rgb:$WORK/script.rgb" || fail "convert could not scale the script's shot"
cmp -s "$WORK/script.rgb" "$WORK/shot.rgb" || fail "runica-script letters.png starts with another screen than runica's"

# 12x10, "A" over the yellow bar, SAVE.
press grave grave
expect_colours 5 "the box at 12x10" "53 55 $BLUE" "46 61 $BLUE"
capture 22 30 A
sleep 2
save_as MYFONT
quit_program
[ "$(stat -c %s "$WORK/demo/MYFONT")" = $((62 * 12 * 10)) ] || fail "MYFONT is not a 12x10 font"

# runica-launch --last: in ~/Runica, the same picture, palette, box size and glyphs.
start_runica "$WORK/launch-last" "$DEMO"
integer_picture
expect_colours 10 "the box at 12x10 after --last" "45 50 $BLUE" "53 55 $BLUE" "46 61 $BLUE"
expect_picture_shown "the start with --last"
save_as AGAIN
quit_program
cmp -s "$WORK/home/Runica/AGAIN" "$WORK/demo/MYFONT" || fail "SAVE after --last did not write MYFONT's glyphs"
echo "PASSED"
