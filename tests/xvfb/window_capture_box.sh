#!/usr/bin/env bash
# SPDX-License-Identifier: MIT
# The real window under Xvfb: the capture box appears where the pointer is, the size keys
# reach the program from the keyboard, and SIGTERM ends the run as a closed window does.
# Usage: window_capture_box.sh RUNICA DEMO_FOLDER
set -u
RUNICA=$(realpath "$1")
DEMO=$(realpath "$2")
. "$(dirname "$0")/xvfb_common.bash"
need_tools Xvfb xdotool import od

BLUE="0 0 255"   # colour 32 of the power-on palette, the box outline
BLACK="0 0 0"

start_xvfb
start_runica "$RUNICA" "$DEMO"
find_picture

# The first pass draws the box with its top-left corner at (40, 50).
expect_colours "$WAIT" "box at its start place" "45 50 $BLUE" "40 55 $BLUE" "45 55 $BLACK"

# The capture loop put the mouse at driver (80, 50); the host pointer, which starts over the
# window, went to a place that maps back to exactly that position.
eval "$(xdotool getmouselocation --shell)"
[ $(((X - PIC_X) * 640 / PIC_W)) = 80 ] && [ $(((Y - PIC_Y) * 200 / PIC_H)) = 50 ] ||
  fail "the pointer went to ($X, $Y), not onto driver position (80, 50)"

# The pointer over display pixel (150, 80): the outline runs from (150, 80) to (161, 91).
point_at 150 80
expect_colours "$WAIT" "box under the pointer" \
  "155 80 $BLUE" "150 85 $BLUE" "161 85 $BLUE" "155 91 $BLUE" "155 85 $BLACK" "45 50 $BLACK"

# Tab (a key event) grows the height, the grave accent (typed text) the width.
xdotool windowfocus "$WINDOW"
xdotool key Tab grave
expect_colours "$WAIT" "box grown to 11x11" "155 92 $BLUE" "162 85 $BLUE" "155 91 $BLACK" "161 85 $BLACK"

# A window of an odd size: the picture is letterboxed and the pointer still maps onto it.
xdotool windowsize "$WINDOW" 701 533
sleep 0.3
find_picture
point_at 200 120
expect_colours "$WAIT" "box under the pointer in a 701x533 window" "205 120 $BLUE" "200 125 $BLUE" "205 125 $BLACK"

kill -TERM "$RUNICA_PID"
wait_runica
[ "$RUNICA_RC" = 255 ] || fail "SIGTERM gave exit code $RUNICA_RC, not 255: $(cat "$WORK/runica.err")"
echo "PASSED"
