#!/usr/bin/env bash
# SPDX-License-Identifier: MIT
# A first font in the real window: SAMPLE.CEL opened through the menu and the browser, "A"
# and "B" captured, SAVE as TWO.FNT, QUIT with exit code 0; the font file holds the
# picture's pixels inside the two boxes and zeros everywhere else.
# Usage: window_first_font.sh RUNICA DEMO_FOLDER
set -u
RUNICA=$(realpath "$1")
DEMO=$(realpath "$2")
. "$(dirname "$0")/xvfb_common.bash"
need_tools Xvfb xdotool import od perl

start_xvfb
start_runica "$RUNICA" "$DEMO"
find_picture
expect_colours "$WAIT" "the box at its start place" "45 50 $BLUE"

# LOAD CEL: ".", "..", SAMPLE.CEL; the picture shows once the drop-down closes.
load_cel 2
expect_colours "$WAIT" "SAMPLE.CEL" "29 105 $(pictures pixel-rgb "$DEMO/SAMPLE.CEL" "$DEMO/PALLETTE.COL" 29 105)"
leave_bar

# The 10x10 box over the glyphs of A (cell at (20, 100)) and B (cell at (40, 100)).
capture 24 104 A
capture 44 104 B
expect_colours "$WAIT" "the picture back after the pause" "29 105 $(pictures pixel-rgb "$DEMO/SAMPLE.CEL" "$DEMO/PALLETTE.COL" 29 105)"

save_as TWO.FNT
quit_program
[ -s "$WORK/runica.out" ] || fail "QUIT wrote no sign-off to standard output"
pictures check-grab "$WORK/demo/TWO.FNT" "$DEMO/SAMPLE.CEL" 10 10 65:24:104 66:44:104 || fail "TWO.FNT is wrong"
echo "PASSED"
