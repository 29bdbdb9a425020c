#!/usr/bin/env bash
# SPDX-License-Identifier: MIT
# The real window under a window manager (Openbox): resized wide and tall it keeps the 4:3
# picture, letterboxed, with the pointer still on the right pixel; Alt+Enter goes to full
# screen and back; the window manager's close request (Alt+F4) ends the program as
# Ctrl-Break does, with exit code 255.
# Usage: window_manager.sh RUNICA DEMO_FOLDER
set -u
RUNICA=$(realpath "$1")
DEMO=$(realpath "$2")
. "$(dirname "$0")/xvfb_common.bash"
need_tools Xvfb xdotool import od openbox xprop

start_xvfb
start_wm
start_runica "$RUNICA" "$DEMO"
find_picture

# The box outline of a pointer on display pixel (x, y), and the black just outside it. The
# window manager may still be placing or resizing the window when the pointer first moves,
# so the picture is found and the pointer moved again until the box shows.
expect_box_at() {
  local x=$1 y=$2 what=$3 deadline=$((SECONDS + WAIT))
  while [ "$SECONDS" -lt "$deadline" ]; do
    find_picture
    point_at "$x" "$y"
    expect_colours_quietly 1 "$x $((y + 5)) $BLUE" "$((x + 5)) $y $BLUE" "$((x + 11)) $((y + 5)) $BLUE" \
      "$((x + 5)) $((y + 11)) $BLUE" "$((x + 5)) $((y + 5)) $BLACK" "$((x + 5)) $((y + 12)) $BLACK" && return 0
  done
  expect_colours "$WAIT" "$what" "$x $((y + 5)) $BLUE" "$((x + 5)) $y $BLUE" "$((x + 11)) $((y + 5)) $BLUE" \
    "$((x + 5)) $((y + 11)) $BLUE" "$((x + 5)) $((y + 5)) $BLACK" "$((x + 5)) $((y + 12)) $BLACK"
}

# The window manager placed the window after the program put the pointer on (80, 50), so
# the box starts wherever the pointer now is; it follows the pointer from there.
expect_box_at 150 80 "the box under the pointer"

# Resizes the window, waits until the window manager has done it, and finds the picture.
# 0 once the window is W by H (its size in WIDTH and HEIGHT).
window_is() {
  window_geometry
  [ "$WIDTH" = "$1" ] && [ "$HEIGHT" = "$2" ]
}
window_is_not_wide() {
  window_geometry
  [ "$WIDTH" != "$1" ]
}

resize_to() {
  local w=$1 h=$2 WIDTH HEIGHT X Y
  xdotool windowsize "$WINDOW" "$w" "$h"
  wait_until window_is "$w" "$h" || fail "the window is ${WIDTH}x$HEIGHT, not ${w}x$h"
  sleep 0.3
  find_picture
}

# Wide: black bars left and right of a 640x480 picture; tall: above and below it (the
# window's smallest size is 640x480).
resize_to 900 480
[ "$PIC_W" = 640 ] && [ "$PIC_H" = 480 ] || fail "the picture of a 900x480 window is ${PIC_W}x$PIC_H"
expect_box_at 160 100 "the box in a 900x480 window"
expect_box_at 0 0 "the box in the top-left corner of a 900x480 window"
screenshot
[ "$(screen_colour $((PIC_X - 1)) $((PIC_Y + 1)))" = "$BLACK" ] || fail "no black bar left of the picture"
resize_to 640 700
expect_box_at 300 180 "the box in a 640x700 window"

# Alt+Enter: full screen (the whole 1024x768 screen, exactly 4:3), then back to a window.
press alt+Return
wait_until window_is 1024 768 || fail "Alt+Enter: the window is ${WIDTH}x$HEIGHT, not full screen"
sleep 0.3
find_picture
expect_box_at 200 100 "the box in full screen"
press alt+Return
wait_until window_is_not_wide 1024 || fail "Alt+Enter did not leave full screen"
sleep 0.3
find_picture
expect_box_at 100 60 "the box back in a window of ${WIDTH}x$HEIGHT"

# The close request of the window manager.
press alt+F4
wait_runica
[ "$RUNICA_RC" = 255 ] || fail "closing the window gave exit code $RUNICA_RC, not 255: $(cat "$WORK/runica.err")"
[ ! -s "$WORK/runica.out" ] || fail "closing the window wrote to standard output: $(cat "$WORK/runica.out")"
grep -q 'Runtime error' "$WORK/runica.err" && fail "closing the window: $(cat "$WORK/runica.err")"
echo "PASSED"
