#!/usr/bin/env bash
# SPDX-License-Identifier: MIT
# A picture the converter refuses: plain runica prints one line and ends with exit code 2
# at once, with no window and no box; runica --show-errors (as runica-launch starts it)
# shows the same line in a message box and ends with 2 once the box is dismissed. A --font
# that is refused does the same.
# Usage: window_picture_refused.sh RUNICA DEMO_FOLDER
set -u
RUNICA=$(realpath "$1")
DEMO=$(realpath "$2")
. "$(dirname "$0")/xvfb_common.bash"
need_tools Xvfb xdotool

start_xvfb
mkdir -p "$WORK/demo"
cp "$DEMO"/* "$WORK/demo/"
printf 'not a picture' >"$WORK/demo/junk.png"

box_window() {
  local id
  for id in $(xwininfo -root -tree | awk '/"Runica could not start"/ { print $1 }'); do
    xwininfo -id "$id" 2>/dev/null | grep -q 'IsViewable' && { echo "$id"; return; }
  done
}

for args in "junk.png" "--font nowhere"; do
  # Plain runica: one line on standard error, no window, no box.
  # shellcheck disable=SC2086
  (cd "$WORK/demo" && exec "$RUNICA" $args >"$WORK/runica.out" 2>"$WORK/runica.err") &
  RUNICA_PID=$!
  wait_runica 10
  [ "$RUNICA_RC" = 2 ] || fail "runica $args ended with $RUNICA_RC"
  [ "$(wc -l <"$WORK/runica.err")" = 1 ] && grep -q "^runica: " "$WORK/runica.err" ||
    fail "runica $args did not say one line: $(cat "$WORK/runica.err")"
  [ -z "$(box_window)" ] || fail "plain runica $args showed a box"
  [ -z "$(xdotool search --name '^Runica' 2>/dev/null)" ] || fail "runica $args opened a window"

  # --show-errors: the box, until Esc.
  # shellcheck disable=SC2086
  (cd "$WORK/demo" && exec "$RUNICA" --show-errors $args >"$WORK/runica.out" 2>"$WORK/runica.err") &
  RUNICA_PID=$!
  BOX=
  for _ in $(seq 100); do
    BOX=$(box_window)
    [ -n "$BOX" ] && break
    kill -0 "$RUNICA_PID" 2>/dev/null || fail "runica --show-errors $args ended without a box: $(cat "$WORK/runica.err")"
    sleep 0.1
  done
  [ -n "$BOX" ] || fail "no error box appeared for $args"
  sleep 0.5
  kill -0 "$RUNICA_PID" 2>/dev/null || fail "runica did not wait for the box to be dismissed"
  xdotool key --window "$BOX" Escape
  wait_runica 10
  [ "$RUNICA_RC" = 2 ] || fail "runica --show-errors $args ended with $RUNICA_RC"
  [ -z "$(box_window)" ] || fail "the error box is still shown"
done
[ ! -e "$WORK/demo/JUNK.CEL" ] || fail "a refused picture left JUNK.CEL"
echo "PASSED"
