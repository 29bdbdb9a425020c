#!/usr/bin/env bash
# SPDX-License-Identifier: MIT
# A start in a folder without the data files: runica --show-errors (as runica-launch starts
# it) shows the run-time error and the line about SMALL.FON in a message box, and ends with
# exit code 2 once the box is dismissed; plain runica only prints and ends at once.
# Usage: window_error_box.sh RUNICA DEMO_FOLDER
set -u
RUNICA=$(realpath "$1")
. "$(dirname "$0")/xvfb_common.bash"
need_tools Xvfb xdotool

start_xvfb
mkdir -p "$WORK/empty"

box_window() {
  local id
  for id in $(xwininfo -root -tree | awk '/"Runica could not go on"/ { print $1 }'); do
    xwininfo -id "$id" 2>/dev/null | grep -q 'IsViewable' && { echo "$id"; return; }
  done
}

# Plain runica: the two lines on standard error, no box.
(cd "$WORK/empty" && exec "$RUNICA" >"$WORK/runica.out" 2>"$WORK/runica.err") &
RUNICA_PID=$!
wait_runica
[ "$RUNICA_RC" = 2 ] || fail "runica in an empty folder ended with $RUNICA_RC"
grep -q "^runica: SMALL.FON is missing in $WORK/empty" "$WORK/runica.err" || fail "no missing-file line: $(cat "$WORK/runica.err")"
[ -z "$(box_window)" ] || fail "plain runica showed a box"

# --show-errors: the box, until Esc.
(cd "$WORK/empty" && exec "$RUNICA" --show-errors >"$WORK/runica.out" 2>"$WORK/runica.err") &
RUNICA_PID=$!
BOX=
box_or_end() {
  BOX=$(box_window)
  [ -n "$BOX" ] || runica_ended
}
wait_until box_or_end
if [ -z "$BOX" ]; then
  runica_ended && fail "runica --show-errors ended without a box: $(cat "$WORK/runica.err")"
  fail "no error box appeared"
fi
sleep 0.5
kill -0 "$RUNICA_PID" 2>/dev/null || fail "runica did not wait for the box to be dismissed"
grep -q "^runica: SMALL.FON is missing" "$WORK/runica.err" || fail "no missing-file line: $(cat "$WORK/runica.err")"
xdotool key --window "$BOX" Escape
wait_runica
[ "$RUNICA_RC" = 2 ] || fail "runica --show-errors ended with $RUNICA_RC"
[ -z "$(box_window)" ] || fail "the error box is still shown"
echo "PASSED"
