#!/usr/bin/env bash
# SPDX-License-Identifier: MIT
# The real window under Xvfb shows the same pixels through every present path (the X11
# window surface, and the renderer of RUNICA_PRESENT: SDL's software renderer, as X11 gets
# it, and OpenGL, as Wayland and KMS/DRM get it; the window surface once more on a display
# without shared memory, where SDL's own stands in), in sharp scaling and in integer scaling,
# of mode 13h and of the text screen; Alt+F11 switches to integer scaling, where every
# display pixel is an exact 3x3 block in the 960x720 window and every text pixel one window
# pixel, as RUNICA_SCALE=integer starts it.
# Usage: window_present_paths.sh RUNICA DEMO_FOLDER
set -u
RUNICA=$(realpath "$1")
DEMO=$(realpath "$2")
. "$(dirname "$0")/xvfb_common.bash"
need_tools Xvfb xdotool import od cmp

start_xvfb
for path in surface renderer opengl noshm; do
  [ "$path" = noshm ] && restart_xvfb -extension MIT-SHM
  RUNICA_PRESENT=${path/opengl/renderer}
  export RUNICA_PRESENT=${RUNICA_PRESENT/noshm/surface}
  if [ "$path" = opengl ]; then export SDL_RENDER_DRIVER=opengl; else unset SDL_RENDER_DRIVER; fi
  start_runica "$RUNICA" "$DEMO"
  window_shots "$path"
  kill -TERM "$RUNICA_PID"
  wait_runica
done
for shot in $WINDOW_SHOTS; do
  for path in renderer opengl noshm; do
    same_shot "$shot-surface" "$shot-$path" 960 "the surface and the $path path show different pixels ($shot)"
  done
done
unset SDL_RENDER_DRIVER

# RUNICA_SCALE=integer starts in integer scaling, and the pointer maps onto its picture.
unset RUNICA_PRESENT
export RUNICA_SCALE=integer
start_runica "$RUNICA" "$DEMO"
integer_picture
expect_colours "$WAIT" "the box at its start place (integer)" "45 50 $BLUE" "40 55 $BLUE"
point_at 150 80
expect_integer_box "the box under the pointer (RUNICA_SCALE=integer)"
sleep 0.3
window_shot integer-started
same_shot integer-surface integer-started 960 "RUNICA_SCALE=integer shows other pixels than Alt+F11"
kill -TERM "$RUNICA_PID"
wait_runica
echo "PASSED"
