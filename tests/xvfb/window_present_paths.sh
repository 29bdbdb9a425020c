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

# The window's own pixels as raw RGB in $WORK/NAME.rgb.
window_shot() {
  import -window "$WINDOW" -depth 8 "rgb:$WORK/$1.rgb" 2>/dev/null || fail "import could not take a shot of the window"
}

# The window's place on the screen in X, Y.
window_geometry_now() {
  local WIDTH HEIGHT
  window_geometry
}

# Integer scaling of mode 13h in a 960x720 window: 3x3 blocks, a 960x600 picture 60 rows
# down.
integer_picture() {
  local X Y WIDTH HEIGHT
  window_geometry
  [ "$WIDTH" = 960 ] && [ "$HEIGHT" = 720 ] || fail "the window is ${WIDTH}x$HEIGHT, not 960x720"
  PIC_X=$X PIC_Y=$((Y + 60)) PIC_W=960 PIC_H=600
}

# The box's outline at (150, 80) as exact blocks: every window pixel of display pixels
# (150, 80) and (155, 80) blue, those of (149, 80) and (155, 81) black, nothing above the
# picture.
expect_integer_box() {
  local what=$1 x y checks=()
  for y in 0 1 2; do
    for x in 0 1 2; do
      checks+=("$((PIC_X + 450 + x)) $((PIC_Y + 240 + y)) $BLUE" "$((PIC_X + 465 + x)) $((PIC_Y + 240 + y)) $BLUE"
        "$((PIC_X + 447 + x)) $((PIC_Y + 240 + y)) $BLACK" "$((PIC_X + 465 + x)) $((PIC_Y + 243 + y)) $BLACK")
    done
  done
  checks+=("$((PIC_X + 480)) $((PIC_Y - 1)) $BLACK" "$((PIC_X + 480)) $((PIC_Y - 60)) $BLACK")
  expect_screen screen_colour 2 "$WAIT" "$what" "${checks[@]}"
}

start_xvfb
for path in surface renderer opengl noshm; do
  [ "$path" = noshm ] && restart_xvfb -extension MIT-SHM
  RUNICA_PRESENT=${path/opengl/renderer}
  export RUNICA_PRESENT=${RUNICA_PRESENT/noshm/surface}
  if [ "$path" = opengl ]; then export SDL_RENDER_DRIVER=opengl; else unset SDL_RENDER_DRIVER; fi
  start_runica "$RUNICA" "$DEMO"
  find_picture
  expect_colours "$WAIT" "the box at its start place ($path)" "45 50 $BLUE" "40 55 $BLUE"
  point_at 150 80
  expect_colours "$WAIT" "the box under the pointer ($path)" "155 80 $BLUE" "150 85 $BLUE" "155 85 $BLACK" "45 50 $BLACK"
  sleep 0.3
  window_shot "sharp-$path"
  press alt+F11
  integer_picture
  expect_integer_box "the box in integer scaling after Alt+F11 ($path)"
  sleep 0.3
  window_shot "integer-$path"

  # The browser's list (no cursor blinks there), sharp, then integer: one window pixel a
  # pixel, the 720x400 screen centred in the 960x720 window.
  press alt+F11
  find_picture
  choose 20 13
  expect_text "$WAIT" "the drive prompt ($path)" "1 1 2 0 $GREY"
  press Return
  expect_text "$WAIT" "the browser ($path)" "1 1 0 0 $TEXT_BLUE" "20 3 0 0 $TEXT_GREEN"
  sleep 0.3
  window_shot "text-sharp-$path"
  press alt+F11
  window_geometry_now
  expect_screen screen_colour 2 "$WAIT" "the browser in integer scaling ($path)" "$((X + 120)) $((Y + 160)) $TEXT_BLUE" \
    "$((X + 119)) $((Y + 160)) $BLACK" "$((X + 120)) $((Y + 159)) $BLACK" "$((X + 839)) $((Y + 559)) $TEXT_BLUE" \
    "$((X + 840)) $((Y + 559)) $BLACK" "$((X + 839)) $((Y + 560)) $BLACK"
  sleep 0.3
  window_shot "text-integer-$path"
  kill -TERM "$RUNICA_PID"
  wait_runica
done
for shot in sharp integer text-sharp text-integer; do
  for path in renderer opengl noshm; do
    cmp -s "$WORK/$shot-surface.rgb" "$WORK/$shot-$path.rgb" ||
      fail "the surface and the $path path show different pixels ($shot)"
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
cmp -s "$WORK/integer-surface.rgb" "$WORK/integer-started.rgb" ||
  fail "RUNICA_SCALE=integer shows other pixels than Alt+F11"
kill -TERM "$RUNICA_PID"
wait_runica
echo "PASSED"
