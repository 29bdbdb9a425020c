#!/usr/bin/env bash
# SPDX-License-Identifier: MIT
# A record of the fonts saved that cannot be written (XDG_STATE_HOME under a regular file):
# runica --show-errors saves ONE and TWO, says so once on standard error at the first SAVE,
# and at QUIT shows it in a message box, then ends with exit code 0 once it is dismissed.
# Usage: window_record_box.sh RUNICA DEMO_FOLDER
set -u
RUNICA=$(realpath "$1")
DEMO=$(realpath "$2")
. "$(dirname "$0")/xvfb_common.bash"
need_tools Xvfb xdotool import

start_xvfb
echo "a file where the state folder would be" >"$WORK/state"
cat >"$WORK/runica-show-errors" <<END
#!/bin/sh
XDG_STATE_HOME="$WORK/state" exec "$RUNICA" --show-errors
END
chmod +x "$WORK/runica-show-errors"

box_window() {
  local id
  for id in $(xwininfo -root -tree | awk '/"Runica could not keep its record"/ { print $1 }'); do
    xwininfo -id "$id" 2>/dev/null | grep -q 'IsViewable' && { echo "$id"; return; }
  done
}

start_runica "$WORK/runica-show-errors" "$DEMO"
find_picture
expect_colours "$WAIT" "the box at its start place" "45 50 $BLUE"
save_as ONE
leave_bar
save_as TWO
[ -s "$WORK/demo/ONE" ] && [ -s "$WORK/demo/TWO" ] || fail "SAVE wrote no font"
line="runica: the fonts saved cannot be recorded ($WORK/state/runica: Not a directory); the font itself is saved"
[ "$(grep -c 'cannot be recorded' "$WORK/runica.err")" = 1 ] && grep -qxF "$line" "$WORK/runica.err" ||
  fail "not one line about the record: $(cat "$WORK/runica.err")"

# QUIT: the box, until Esc.
click_at 220 3
sleep 0.2
click_at 220 19
BOX=
box_or_end() {
  BOX=$(box_window)
  [ -n "$BOX" ] || runica_ended
}
wait_until box_or_end
[ -n "$BOX" ] || fail "runica ended without a box: $(cat "$WORK/runica.err")"
xdotool key --window "$BOX" Escape
wait_runica
[ "$RUNICA_RC" = 0 ] || fail "runica ended with $RUNICA_RC"
echo "PASSED"
