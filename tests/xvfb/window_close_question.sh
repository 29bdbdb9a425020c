#!/usr/bin/env bash
# SPDX-License-Identifier: MIT
# Closing the window (Alt+F4 under Openbox) while a glyph is stored and not saved asks in a
# message box first: Cancel (Esc) keeps the program running, "Quit and lose them" ends it
# with exit code 255, and a signal that arrives while the box is open closes the box and
# ends the program as well. With nothing unsaved, or once SAVE has written the glyphs, the
# window closes at once.
# Usage: window_close_question.sh RUNICA DEMO_FOLDER
set -u
RUNICA=$(realpath "$1")
DEMO=$(realpath "$2")
. "$(dirname "$0")/xvfb_common.bash"
need_tools Xvfb xdotool import od openbox xprop

start_xvfb
start_wm

# The window id of the close question, once it is shown; empty when none is.
question_window() {
  local id
  for id in $(xwininfo -root -tree | awk '/"Quit Runica\?"/ { print $1 }'); do
    xwininfo -id "$id" 2>/dev/null | grep -q 'IsViewable' && { echo "$id"; return; }
  done
}

# 0 once the question is shown (in QUESTION), or once the program has ended.
question_or_end() {
  QUESTION=$(question_window)
  [ -n "$QUESTION" ] || runica_ended
}

expect_question() {
  wait_until question_or_end && [ -n "$QUESTION" ] && return 0
  runica_ended && fail "$1: the program ended instead of asking: $(cat "$WORK/runica.err")"
  fail "$1: no close question appeared"
}

no_question() { [ -z "$(question_window)" ]; }

expect_no_question() {
  wait_until no_question || fail "$1: the close question is still shown"
}

# A glyph stored on the black screen at start, then back in the capture loop.
store_a_glyph() {
  find_picture
  expect_colours "$WAIT" "the box at its start place" "45 50 $BLUE"
  capture 60 60 A
  expect_colours "$WAIT" "the capture loop after the pause" "60 65 $BLUE"
}

# Nothing stored: the window closes at once.
start_runica "$RUNICA" "$DEMO"
find_picture
expect_colours "$WAIT" "the box at its start place" "45 50 $BLUE"
press alt+F4
wait_runica
[ "$RUNICA_RC" = 255 ] || fail "closing with nothing stored gave exit code $RUNICA_RC: $(cat "$WORK/runica.err")"
[ -z "$(question_window)" ] || fail "closing with nothing stored asked"

# A glyph stored: the question; Esc answers Cancel and the program goes on.
start_runica "$RUNICA" "$DEMO"
store_a_glyph
press alt+F4
expect_question "the first close"
xdotool windowactivate --sync "$QUESTION" 2>/dev/null
xdotool key --window "$QUESTION" Escape
expect_no_question "Cancel"
sleep 0.5
kill -0 "$RUNICA_PID" 2>/dev/null || fail "Cancel ended the program: $(cat "$WORK/runica.err")"
find_picture
point_at 100 80
expect_colours "$WAIT" "the box following the pointer after Cancel" "100 85 $BLUE"

# Asked again, "Quit and lose them" (the second button, left to right) ends the program.
press alt+F4
expect_question "the second close"
eval "$(xwininfo -id "$QUESTION" | awk -F: '
  /Absolute upper-left X/ { printf "QX=%d\n", $2 }
  /Absolute upper-left Y/ { printf "QY=%d\n", $2 }
  /^ *Width/ { printf "QW=%d\n", $2 }
  /^ *Height/ { printf "QH=%d\n", $2 }')"
# The buttons lie in the bottom row of the box, the second one rightmost: its bottom right
# corner is the first pixel off the background seen from the bottom right; it is clicked
# a little inside that corner.
screenshot
button_x= button_y=
for y in $(seq $((QY + QH - 4)) -1 $((QY + QH / 2))); do
  background=$(screen_colour $((QX + 2)) "$y")
  for x in $(seq $((QX + QW - 3)) -1 $((QX + QW / 2))); do
    if [ "$(screen_colour "$x" "$y")" != "$background" ]; then
      button_x=$((x - 20)) button_y=$((y - 10))
      break 2
    fi
  done
done
[ -n "$button_x" ] || fail "no button found in the close question"
xdotool mousemove "$button_x" "$button_y" click 1
wait_runica
[ "$RUNICA_RC" = 255 ] || fail "Quit in the close question gave exit code $RUNICA_RC: $(cat "$WORK/runica.err")"
expect_no_question "after Quit"

# A signal while the question is open closes it and ends the program (SIGTERM, then SIGHUP).
for signal in TERM HUP; do
  start_runica "$RUNICA" "$DEMO"
  store_a_glyph
  press alt+F4
  expect_question "the close before SIG$signal"
  kill -"$signal" "$RUNICA_PID"
  wait_runica
  [ "$RUNICA_RC" = 255 ] || fail "SIG$signal during the question gave exit code $RUNICA_RC: $(cat "$WORK/runica.err")"
  expect_no_question "after SIG$signal"
  grep -q 'Runtime error' "$WORK/runica.err" && fail "SIG$signal: $(cat "$WORK/runica.err")"
done

# SAVE writes the glyphs: the window closes at once again.
start_runica "$RUNICA" "$DEMO"
store_a_glyph
save_as KEPT.FNT
leave_bar
press alt+F4
wait_runica
[ "$RUNICA_RC" = 255 ] || fail "closing after SAVE gave exit code $RUNICA_RC: $(cat "$WORK/runica.err")"
[ -s "$WORK/demo/KEPT.FNT" ] || fail "SAVE wrote no KEPT.FNT"
echo "PASSED"
