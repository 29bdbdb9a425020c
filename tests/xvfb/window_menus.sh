#!/usr/bin/env bash
# SPDX-License-Identifier: MIT
# The menus in the real window, worked with the mouse: LOAD CEL, LOAD PAL and OLD PAL,
# CLEAR, a reserved entry, CLR SCR, the fourth title reading FILES after a drop-down has
# closed and OTHER once the bar is opened again, QUIT.
# Usage: window_menus.sh RUNICA DEMO_FOLDER
set -u
RUNICA=$(realpath "$1")
DEMO=$(realpath "$2")
. "$(dirname "$0")/xvfb_common.bash"
need_tools Xvfb xdotool import od perl

start_xvfb
mkdir -p "$WORK/demo"
cp "$DEMO"/* "$WORK/demo/"
# ODD.COL: every colour of the power-on palette turned round.
perl -e 'local $/; my $d = <STDIN>; print pack("C*", map { 63 - $_ } unpack("C*", $d))' \
  <"$DEMO/PALLETTE.COL" >"$WORK/demo/ODD.COL"
start_runica "$RUNICA" "$DEMO"
find_picture
expect_colours "$WAIT" "the box at its start place" "45 50 $BLUE"

# A lit pixel of the A of SAMPLE.CEL, in either palette.
A_POWER_ON=$(pictures pixel-rgb "$DEMO/SAMPLE.CEL" "$DEMO/PALLETTE.COL" 29 105)
A_ODD=$(pictures pixel-rgb "$DEMO/SAMPLE.CEL" "$WORK/demo/ODD.COL" 29 105)
FILES_F="210 3 $LETTERING"   # the F of FILES; the O of OTHER leaves this pixel grey
OTHER_O="210 3 $GREY"

expect_bar_title() { expect_colours "$WAIT" "$1" "$2"; }

# SCREEN, LOAD CEL: ".", "..", SAMPLE.CEL.
choose 20 13
pick_file 2
expect_bar
expect_colours "$WAIT" "SAMPLE.CEL in the power-on palette" "29 105 $A_POWER_ON" "$FILES_F"

# PALLETTE from the bar: its face and separators, then LOAD PAL of ODD.COL (".", "..",
# ODD.COL, PALLETTE.COL, SAMPLE.CEL, SMALL.FON).
click_at 90 3
expect_colours "$WAIT" "the PALLETTE drop-down" "128 26 $GREY" "100 16 $SEPARATOR" "100 22 $SEPARATOR"
click_at 90 13
pick_file 2
expect_colours "$WAIT" "SAMPLE.CEL and the bar in ODD.COL" "29 105 $A_ODD" "315 9 $(pictures rgb "$WORK/demo/ODD.COL" 7)"

# OLD PAL brings the power-on palette back at once.
click_at 90 3
sleep 0.2
click_at 90 19
expect_colours "$WAIT" "SAMPLE.CEL after OLD PAL" "29 105 $A_POWER_ON"

# A reserved entry leaves SCREEN open; RETURN closes it. The cross cursor moving on to
# LOAD PCX, reserved too, shows that the click on LOAD GIF was read; then the drop-down,
# the bar and the picture are as they were.
click_at 20 3
expect_colours "$WAIT" "the SCREEN drop-down" "50 44 $GREY" "53 19 $RED" "30 16 $SEPARATOR"
click_then_cross_at 20 19 40 25 "LOAD GIF"
expect_colours "$WAIT" "SCREEN still open after LOAD GIF" "50 44 $GREY" "53 19 $RED" "53 31 $RED" "30 16 $SEPARATOR" \
  "30 40 $SEPARATOR" "315 9 $GREY" "55 9 $SEPARATOR" "29 105 $A_POWER_ON" "21 19 $RED"
click_at 20 43
expect_colours "$WAIT" "SCREEN closed" "50 44 $BLACK" "29 105 $A_POWER_ON"

# Leaving the bar and opening it again from the capture loop shows OTHER.
leave_bar
point_at 160 150
sleep 0.3
click_at 220 3
expect_bar
expect_bar_title "the title OTHER" "$OTHER_O"

# CLEAR after a capture: the question, Y, and a SAVE then writes 6200 zero bytes.
click_at 300 3
capture 24 104 A
click_at 160 3
expect_bar
click_at 160 3
sleep 0.2
click_at 160 13
expect_colours "$WAIT" "the CLEAR question" "315 9 $BLACK" "6 3 $BLACK" "6 5 $LETTERING"
type_text y
expect_bar
leave_bar
point_at 160 150
sleep 0.3
save_as ZERO.FNT
[ "$(od -An -v -tu1 "$WORK/demo/ZERO.FNT" | tr -s ' \n' '\n' | grep -c '^0$')" = 6200 ] &&
  [ "$(stat -c %s "$WORK/demo/ZERO.FNT")" = 6200 ] || fail "ZERO.FNT is not 6200 zero bytes"

# SCREEN, CLR SCR: the picture is gone from the display; the capture loop shows the box on
# black.
click_at 20 3
sleep 0.2
click_at 20 37
expect_bar
expect_colours "$WAIT" "the display after CLR SCR" "29 105 $BLACK"
leave_bar
point_at 100 100
expect_colours "$WAIT" "the box on black" "105 100 $BLUE" "105 105 $BLACK" "29 105 $BLACK"

click_at 220 3
expect_bar
quit_program
echo "PASSED"
