#!/usr/bin/env bash
# SPDX-License-Identifier: MIT
# The real window on Wayland, under weston (weston_common.bash), shows what the X11 window
# surface shows under plain Xvfb, byte for byte, after the same steps: the box at its start
# place and then under the pointer, the browser's list, each in sharp scaling and in integer
# scaling (Alt+F11), in a 960x720 window; and in a 701x533 one, letterboxed, once the window
# is resized (on Wayland by weston's output, whose size the kiosk shell gives the window),
# with the box still under the pointer. SIGTERM ends the run as a closed window does. Each
# display takes its own way of showing the window, whatever the default is there.
# Usage: window_wayland.sh RUNICA DEMO_FOLDER
set -u
RUNICA=$(realpath "$1")
DEMO=$(realpath "$2")
. "$(dirname "$0")/xvfb_common.bash"
. "$(dirname "$0")/weston_common.bash"
need_tools Xvfb xdotool import od cmp weston perl

# SIGTERM, and the exit code a closed window gives (255).
end_with_sigterm() {
  kill -TERM "$RUNICA_PID"
  wait_runica
  [ "$RUNICA_RC" = 255 ] || fail "SIGTERM gave exit code $RUNICA_RC, not 255 ($1): $(cat "$WORK/runica.err")"
}

# A fresh start resized to 701x533 (WINDOW is what the display resizes: runica's X window,
# or weston's, whose output the kiosk shell fits the window to), the box under the pointer
# on (200, 120), shot as odd-TAG.
resized_shot() {
  local tag=$1 X Y WIDTH HEIGHT
  xdotool windowsize "$WINDOW" 701 533
  wait_until window_is_701x533 || fail "the window did not become 701x533 ($tag)"
  find_picture
  point_at 200 120
  expect_colours "$WAIT" "the box under the pointer in a 701x533 window ($tag)" \
    "205 120 $BLUE" "200 125 $BLUE" "205 125 $BLACK" "45 50 $BLACK"
  sleep 0.3
  window_shot "odd-$tag"
}

window_is_701x533() {
  window_geometry
  [ "$WIDTH" = 701 ] && [ "$HEIGHT" = 533 ]
}

start_xvfb
start_runica "$RUNICA" "$DEMO"
window_shots x11
end_with_sigterm x11
start_runica "$RUNICA" "$DEMO"
resized_shot x11
end_with_sigterm "x11, resized"

# Runica starts with the box under weston's pointer (weston_common.bash): with the pointer
# on the box's start place, the steps are those of X11. A start with the pointer elsewhere
# shows the box there.
start_weston
find_picture
point_at 40 50
start_runica_on_weston "$RUNICA" "$DEMO"
window_shots wayland
end_with_sigterm wayland
find_picture
point_at 100 120
# This start logs the client's requests: the title the compositor got is the exact one.
WAYLAND_DEBUG=client start_runica_on_weston "$RUNICA" "$DEMO"
expect_colours "$WAIT" "the box under the pointer at the start" "105 120 $BLUE" "100 125 $BLUE" "45 50 $BLACK"
title=$(grep -o 'set_title(".*")' "$WORK/runica.err" | tail -n 1)
[ "$title" = 'set_title("Runica — click the top strip for the menu")' ] ||
  fail "the Wayland title is ${title:-not set}"
# Its app_id is the desktop entry's StartupWMClass, so a dock puts it under its entry.
class=$(sed -n 's/^StartupWMClass=//p' "$(dirname "$0")/../../data/io.github.runica.Runica.desktop")
app_id=$(grep -o 'set_app_id(".*")' "$WORK/runica.err" | tail -n 1)
[ -n "$class" ] && [ "$app_id" = "set_app_id(\"$class\")" ] || fail "the Wayland app_id is ${app_id:-not set}, the entry's class ${class:-none}"
resized_shot wayland
end_with_sigterm "wayland, resized"

for shot in $WINDOW_SHOTS; do
  same_shot "$shot-x11" "$shot-wayland" 960 "Wayland and X11 show different pixels ($shot)"
done
same_shot odd-x11 odd-wayland 701 "Wayland and X11 show different pixels in a 701x533 window"
echo "PASSED"
