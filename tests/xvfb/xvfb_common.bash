# SPDX-License-Identifier: MIT
# tests/xvfb/xvfb_common.bash — shared steps of the real-window tests: a private Xvfb, a
# scratch copy of the demo folder, screenshots and the picture's place in the window.
# Sourced by the tests; not a test itself.

# In a sanitizer build the window's libraries (D-Bus, X, the GL driver) keep memory to the
# end, which the leak checker would count against runica; our own code's leaks are caught by
# the unit tests.
export ASAN_OPTIONS="${ASAN_OPTIONS:+$ASAN_OPTIONS:}detect_leaks=0"

XVFB_DIR=$(dirname "$(realpath "${BASH_SOURCE[0]}")")
source "$XVFB_DIR/../support/clients.bash"

# The longest a test waits for what it expects: the server, the window manager, the window,
# a screen, a file, the program's end. Every wait polls and returns as soon as its condition
# holds, so the bound costs a passing test nothing; it is generous because a loaded machine
# (a 2-core CI runner busy with other tests) takes many times as long as an idle one.
WAIT=60

# wait_until COMMAND...: runs COMMAND every 0.1 s until it succeeds (0), or until WAIT
# seconds have passed (1).
wait_until() {
  local deadline=$((SECONDS + WAIT))
  until "$@"; do
    [ "$SECONDS" -ge "$deadline" ] && return 1
    sleep 0.1
  done
}

# The picture's place on the screen, as the window lays it out: set by find_picture.
PIC_X=0 PIC_Y=0 PIC_W=1 PIC_H=1

# Colours of the power-on palette (PALLETTE.COL) and of the text screen.
GREY="170 170 170"      # 7, the menu face; text colour 7 too
RED="170 0 0"           # 4, the band of the reserved entries; text colour 4
LETTERING="0 255 125"   # 50, the lettering of the graphics screen
SEPARATOR="56 56 113"   # 128, the menus' separator lines
BLUE="0 0 255"          # 32, the box outline
CROSS="255 125 125"     # 64, the menus' cross cursor
BLACK="0 0 0"
TEXT_BLUE="0 0 170"     # text colour 1
TEXT_GREEN="0 170 0"    # text colour 2
TEXT_MAGENTA="255 85 255"
TEXT_YELLOW="255 255 85"
TEXT_WHITE="255 255 255"

fail() {
  echo "FAILED: $*" >&2
  exit 1
}

# need_tools TOOL...: each tool (and xwininfo) is there, else the test ends as
# need_client ends it, naming the Debian package the tool comes from.
need_tools() {
  set -- xwininfo "$@"
  local tool
  for tool in "$@"; do
    need_client "$tool" "$(package_of "$tool")"
  done
}

package_of() {
  case $1 in
    Xvfb) echo xvfb ;;
    xwininfo | xprop) echo x11-utils ;;
    import) echo imagemagick ;;
    od) echo coreutils ;;
    cmp) echo diffutils ;;
    *) echo "$1" ;;        # xdotool, openbox, perl, gzip, love, weston
  esac
}

# Starts a private Xvfb and exports DISPLAY; everything is torn down on exit. Tests run side
# by side, so each first takes a display number of its own: an flock on a lock file that the
# test holds until it ends. A number that another X server already uses makes Xvfb exit at
# once, and the next number is tried.
start_xvfb() {
  WORK=$(mktemp -d)
  # The record of the font saved last is the test's own, never the machine's.
  export XDG_STATE_HOME="$WORK/state"
  XVFB_PID=
  WM_PID=
  WESTON_PID=
  RUNICA_PID=
  trap cleanup EXIT
  local n
  for n in $(seq 140 1 399); do
    exec {XVFB_LOCK}>>"${TMPDIR:-/tmp}/runica-xvfb-$n.lock" || continue
    if flock -n "$XVFB_LOCK" && try_xvfb "$n"; then
      export DISPLAY=":$n"
      unset WAYLAND_DISPLAY
      return 0
    fi
    exec {XVFB_LOCK}>&-
  done
  cat "$WORK/xvfb.log" >&2
  fail "Xvfb did not start"
}

# Options of the server beyond the usual ones (restart_xvfb sets them).
XVFB_OPTIONS=

# restart_xvfb OPTION...: our server ended and another started on the same display with
# the options, e.g. -extension MIT-SHM for a display without shared memory.
restart_xvfb() {
  local n=${DISPLAY#:}
  kill "$XVFB_PID" 2>/dev/null
  wait "$XVFB_PID" 2>/dev/null
  XVFB_PID=
  XVFB_OPTIONS="$*"
  try_xvfb "$n" || fail "Xvfb did not start again with $*: $(cat "$WORK/xvfb.log")"
}

# Starts Xvfb on display n and waits until it answers; 1 when it ends first. The server
# that answers is ours when the display's lock file holds our Xvfb's process number.
try_xvfb() {
  local n=$1
  # -noreset: by default the server resets when its last client leaves, and a client that
  # connects during the reset (runica, right after the check below) is turned away.
  # shellcheck disable=SC2086
  Xvfb ":$n" -screen 0 1024x768x24 -nolisten tcp -noreset $XVFB_OPTIONS >"$WORK/xvfb.log" 2>&1 &
  XVFB_PID=$!
  wait_until xvfb_answers "$n" && kill -0 "$XVFB_PID" 2>/dev/null && return 0
  kill "$XVFB_PID" 2>/dev/null
  wait "$XVFB_PID" 2>/dev/null
  XVFB_PID=
  return 1
}

# 0 once our server answers on display n, or once it has ended (try_xvfb then tells them
# apart).
xvfb_answers() {
  kill -0 "$XVFB_PID" 2>/dev/null || return 0
  xwininfo -root -display ":$1" >/dev/null 2>&1 &&
    [ "$(tr -d ' \n' <"/tmp/.X$1-lock" 2>/dev/null)" = "$XVFB_PID" ]
}

# Starts Openbox, configured only by tests/xvfb/openbox-rc.xml, and waits until it manages
# the screen.
start_wm() {
  openbox --sm-disable --config-file "$XVFB_DIR/openbox-rc.xml" >"$WORK/openbox.log" 2>&1 &
  WM_PID=$!
  wait_until wm_manages && kill -0 "$WM_PID" 2>/dev/null && return 0
  cat "$WORK/openbox.log" >&2
  fail "the window manager did not start"
}

# 0 once the window manager manages the screen, or once it has ended.
wm_manages() {
  kill -0 "$WM_PID" 2>/dev/null || return 0
  xprop -root _NET_SUPPORTING_WM_CHECK 2>/dev/null | grep -q 'window id'
}

cleanup() {
  local rc=$?
  if [ -n "$RUNICA_PID" ] && kill -0 "$RUNICA_PID" 2>/dev/null; then
    kill -KILL "$RUNICA_PID" 2>/dev/null
    wait "$RUNICA_PID" 2>/dev/null
  fi
  # weston (weston_common.bash) tells only its log why it turned a client away or what its
  # output did: a failed test shows it.
  if [ -n "$WESTON_PID" ]; then
    kill "$WESTON_PID" 2>/dev/null
    wait "$WESTON_PID" 2>/dev/null
    if [ "$rc" != 0 ] && [ "$rc" != 77 ]; then
      echo "---- weston's log" >&2
      cat "$WORK/weston.log" >&2
    fi
  fi
  if [ -n "$WM_PID" ]; then
    kill "$WM_PID" 2>/dev/null
    wait "$WM_PID" 2>/dev/null
  fi
  if [ -n "$XVFB_PID" ]; then
    kill "$XVFB_PID" 2>/dev/null
    wait "$XVFB_PID" 2>/dev/null
  fi
  [ -n "$WORK" ] && rm -rf "$WORK"
}

# Starts runica in $WORK/demo, a copy of the demo folder (kept when it is there already);
# its output goes to $WORK/runica.out and .err. On a heavily loaded machine a fresh server
# has been seen to turn away runica's first connection; such a start is tried again, and
# said so.
start_runica() {
  local exe=$1 demo=$2 try
  copy_demo "$demo"
  for try in 1 2 3; do
    launch_runica "$exe" && return 0
    grep -q 'no display available' "$WORK/runica.err" || break
    echo "runica found no display on $DISPLAY (start $try); starting it again" >&2
    sleep 0.5
  done
  fail "no window titled Runica appeared on $DISPLAY: $(cat "$WORK/runica.err")
$(tail -n 5 "$WORK/xvfb.log")"
}

# $WORK/demo, a copy of the demo folder, unless it is there already.
copy_demo() {
  [ -d "$WORK/demo" ] && return 0
  mkdir -p "$WORK/demo"
  cp "$1"/* "$WORK/demo/"
}

# One start of runica; 0 once its window is there, 1 when it ended first or none appeared.
launch_runica() {
  local exe=$1
  (cd "$WORK/demo" && exec "$exe" >"$WORK/runica.out" 2>"$WORK/runica.err") &
  RUNICA_PID=$!
  WINDOW=
  wait_until runica_window_or_end && [ -n "$WINDOW" ] && return 0
  kill -KILL "$RUNICA_PID" 2>/dev/null
  wait "$RUNICA_PID" 2>/dev/null
  RUNICA_PID=
  return 1
}

# 0 once a window titled Runica is shown (in WINDOW), or once runica has ended.
runica_window_or_end() {
  WINDOW=$(xdotool search --onlyvisible --name '^Runica' 2>/dev/null | head -n 1)
  [ -n "$WINDOW" ] || ! kill -0 "$RUNICA_PID" 2>/dev/null
}

runica_ended() { ! kill -0 "$RUNICA_PID" 2>/dev/null; }

# Waits for runica to end and sets RUNICA_RC; fails after WAIT seconds.
wait_runica() {
  wait_until runica_ended || fail "runica did not end within $WAIT s"
  wait "$RUNICA_PID"
  RUNICA_RC=$?
  RUNICA_PID=
}

# The window's place on the screen: X, Y, WIDTH, HEIGHT. xwininfo tells where a window
# that a window manager has framed really is.
window_geometry() {
  eval "$(xwininfo -id "$WINDOW" | awk -F: '
    /Absolute upper-left X/ { printf "X=%d\n", $2 }
    /Absolute upper-left Y/ { printf "Y=%d\n", $2 }
    /^ *Width/ { printf "WIDTH=%d\n", $2 }
    /^ *Height/ { printf "HEIGHT=%d\n", $2 }')"
}

# The largest 4:3 rectangle centred in the window, in screen coordinates.
find_picture() {
  local X Y WIDTH HEIGHT
  window_geometry
  if [ $((WIDTH * 3)) -ge $((HEIGHT * 4)) ]; then
    PIC_H=$HEIGHT PIC_W=$((HEIGHT * 4 / 3))
  else
    PIC_W=$WIDTH PIC_H=$((WIDTH * 3 / 4))
  fi
  PIC_X=$((X + (WIDTH - PIC_W) / 2))
  PIC_Y=$((Y + (HEIGHT - PIC_H) / 2))
}

# The middle of the screen pixels that map to driver unit v of `units` across `span` pixels.
middle_of() {
  local v=$1 span=$2 units=$3
  local first=$(((v * span + units - 1) / units)) last=$((((v + 1) * span + units - 1) / units - 1))
  [ $last -ge $first ] || last=$first
  echo $(((first + last) / 2))
}

# Moves the pointer onto display pixel (x, y) of mode 13h: driver position (2x, y).
point_at() {
  local x=$1 y=$2
  xdotool mousemove $((PIC_X + $(middle_of $((2 * x)) "$PIC_W" 640))) $((PIC_Y + $(middle_of "$y" "$PIC_H" 200)))
}

# Takes a screenshot of the whole screen as raw RGB in $WORK/shot.rgb.
screenshot() {
  import -window root -depth 8 "rgb:$WORK/shot.rgb" 2>/dev/null || fail "import could not take a screenshot"
}

# "R G B" of the screenshot at screen pixel (sx, sy).
screen_colour() {
  od -An -tu1 -j $((($2 * 1024 + $1) * 3)) -N3 "$WORK/shot.rgb" | awk '{print $1, $2, $3}'
}

# "R G B" of the screenshot at the centre of display pixel (x, y) of mode 13h.
colour_at() {
  local x=$1 y=$2
  screen_colour $((PIC_X + (2 * x + 1) * PIC_W / 640)) $((PIC_Y + (2 * y + 1) * PIC_H / 400))
}

# "R G B" of the screenshot at the centre of dot `dot` of line `line` (both from 0) of
# text cell (column, row) (both from 1): the text screen is 720x400, 9x16 pixels a cell.
text_colour_at() {
  local px=$((($1 - 1) * 9 + $4)) py=$((($2 - 1) * 16 + $3))
  screen_colour $((PIC_X + (2 * px + 1) * PIC_W / 1440)) $((PIC_Y + (2 * py + 1) * PIC_H / 800))
}

# Screenshots until every check holds, each the coordinates `sampler` takes and "R G B";
# returns 1 after `seconds` (at least one screenshot), with what it saw last in SEEN.
screen_shows() {
  local sampler=$1 coordinates=$2 seconds=$3
  shift 3
  local checks=("$@") deadline=$((SECONDS + seconds)) check ok got fields
  while :; do
    screenshot
    ok=1
    SEEN=
    for check in "${checks[@]}"; do
      read -r -a fields <<<"$check"
      got=$($sampler "${fields[@]:0:coordinates}")
      SEEN="$SEEN (${fields[*]:0:coordinates})=[$got]"
      [ "$got" = "${fields[*]:coordinates}" ] || ok=0
    done
    [ $ok = 1 ] && return 0
    [ "$SECONDS" -ge "$deadline" ] && return 1
    sleep 0.2
  done
}

# As screen_shows, but fails the test with `what` and what it saw.
expect_screen() {
  local sampler=$1 coordinates=$2 seconds=$3 what=$4
  shift 4
  screen_shows "$sampler" "$coordinates" "$seconds" "$@" || fail "$what: saw$SEEN"
}

# expect_colours SECONDS WHAT "x y R G B"...: display pixels of mode 13h.
expect_colours() { expect_screen colour_at 2 "$@"; }
# expect_colours_quietly SECONDS "x y R G B"...: the same, returning 1 instead of failing.
expect_colours_quietly() { screen_shows colour_at 2 "$@"; }
# expect_text SECONDS WHAT "column row line dot R G B"...: dots of the text screen.
expect_text() { expect_screen text_colour_at 4 "$@"; }

# ---- working the program as a user does ----------------------------------------------
# The program polls the mouse once a pass and reads keys when it wants them; a short rest
# after each action lets it see one action at a time.

click_at() {
  point_at "$1" "$2"
  sleep 0.1
  xdotool click 1
  sleep 0.1
}

# Keys by their X names (Return, Down, Escape, Tab, shift+Tab, alt+Return ...).
press() {
  local key
  xdotool windowfocus "$WINDOW" 2>/dev/null
  for key in "$@"; do
    xdotool key "$key"
    sleep 0.1
  done
}

# Characters as typed text, one at a time.
type_text() {
  xdotool windowfocus "$WINDOW" 2>/dev/null
  xdotool type --delay 60 -- "$1"
  sleep 0.1
}

# The menu bar is shown: its face and its separators (the prompts' bar has none).
expect_bar() { expect_colours "$WAIT" "the menu bar" "315 9 $GREY" "100 1 $GREY" "55 9 $SEPARATOR" "255 1 $SEPARATOR"; }

# The five pixels of the menus' cross cursor on display pixel (x, y), as checks for
# expect_colours, in CROSS_CHECKS.
cross_checks() {
  local x=$1 y=$2
  CROSS_CHECKS=("$x $y $CROSS" "$((x - 1)) $y $CROSS" "$((x + 1)) $y $CROSS" "$x $((y - 1)) $CROSS" "$x $((y + 1)) $CROSS")
}

# A click in a menu that should change nothing, and a sign that it was read: the click on
# (x, y), then the pointer onto (x2, y2) until the cross cursor stands there. The program
# takes input in the order it came, so once the cross has followed the pointer the click
# has been read too, and a check made after it is not passed by a click still on its way.
# (x2, y2) is a spot where the click, if read there, would change nothing either.
click_then_cross_at() {
  local x=$1 y=$2 x2=$3 y2=$4 what=$5
  click_at "$x" "$y"
  point_at "$x2" "$y2"
  cross_checks "$x2" "$y2"
  expect_colours "$WAIT" "the cross cursor on ($x2, $y2) after $what" "${CROSS_CHECKS[@]}"
}

# From the capture loop: the drop-down under the bar title at x, then its entry on row y.
choose() {
  click_at "$1" 3
  expect_bar
  click_at "$1" 3
  sleep 0.2
  click_at "$1" "$2"
}

# From the menu bar: leaves it (RETURN).
leave_bar() { click_at 300 3; }

# In the browser, as LOAD CEL or LOAD PAL opened it: Enter at the drive prompt (the current
# folder), then Enter on the entry `downs` rows below the first.
pick_file() {
  expect_text "$WAIT" "the drive prompt" "1 1 2 0 $GREY"
  press Return
  expect_text "$WAIT" "the browser" "1 1 0 0 $TEXT_BLUE" "20 3 0 0 $TEXT_GREEN"
  local i
  for i in $(seq "$1"); do press Down; done
  press Return
}

# From the capture loop: LOAD CEL of the entry `downs` rows down, back in the menu bar.
load_cel() {
  choose 20 13
  pick_file "$1"
  expect_bar
}

# From the capture loop: SAVE under `name`, back in the menu bar after the pause.
save_as() {
  choose 160 25
  expect_colours "$WAIT" "the name prompt" "315 9 $BLACK" "6 4 $LETTERING"
  type_text "$1"
  press Return
  expect_colours "$WAIT" "FILE HAS BEEN WRITTEN TO DISK" "6 103 $LETTERING"
  expect_bar
}

# From the menu bar: QUIT; the program ends with exit code 0, and a run that went as it
# should has said nothing on standard error (no sound library's complaints either).
quit_program() {
  click_at 220 3
  sleep 0.2
  click_at 220 19
  wait_runica
  [ "$RUNICA_RC" = 0 ] || fail "QUIT ended with exit code $RUNICA_RC: $(cat "$WORK/runica.err")"
  [ ! -s "$WORK/runica.err" ] || fail "the run said on standard error: $(head -n 3 "$WORK/runica.err")"
}

# From the capture loop: the box's top-left corner on (x, y), the character `ch` typed, its
# prompt awaited and answered Y; returns once the glyph is stored, during the pause.
capture() {
  local x=$1 y=$2 ch=$3
  point_at "$x" "$y"
  sleep 0.1
  type_text "$ch"
  expect_colours "$WAIT" "the prompt of '$ch'" "315 9 $GREY" "55 9 $GREY" "51 183 $BLACK"
  type_text y
  expect_colours "$WAIT" "LETTER ADDED TO FONT after '$ch'" "51 183 $LETTERING"
}

# ---- shots of the window, the same steps through each way of showing it ---------------

# The window's own pixels as raw RGB in $WORK/NAME.rgb.
window_shot() {
  import -window "$WINDOW" -depth 8 "rgb:$WORK/$1.rgb" 2>/dev/null || fail "import could not take a shot of the window"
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

# The shots window_shots takes, by name.
WINDOW_SHOTS="sharp integer text-sharp text-integer"

# window_shots TAG: from the start of the capture loop in a 960x720 window, the box at its
# start place, then under the pointer on (150, 80), and the browser's list (no cursor blinks
# there), each in sharp scaling and then in integer scaling (Alt+F11), where every display
# pixel is an exact 3x3 block and every text pixel one window pixel: $WORK/SHOT-TAG.rgb for
# each of WINDOW_SHOTS. Ends in the browser, in integer scaling.
window_shots() {
  local tag=$1 X Y WIDTH HEIGHT
  find_picture
  expect_colours "$WAIT" "the box at its start place ($tag)" "45 50 $BLUE" "40 55 $BLUE"
  point_at 150 80
  expect_colours "$WAIT" "the box under the pointer ($tag)" "155 80 $BLUE" "150 85 $BLUE" "155 85 $BLACK" "45 50 $BLACK"
  sleep 0.3
  window_shot "sharp-$tag"
  press alt+F11
  integer_picture
  expect_integer_box "the box in integer scaling after Alt+F11 ($tag)"
  sleep 0.3
  window_shot "integer-$tag"

  # Sharp, then integer: the 720x400 screen centred in the 960x720 window.
  press alt+F11
  find_picture
  choose 20 13
  expect_text "$WAIT" "the drive prompt ($tag)" "1 1 2 0 $GREY"
  press Return
  expect_text "$WAIT" "the browser ($tag)" "1 1 0 0 $TEXT_BLUE" "20 3 0 0 $TEXT_GREEN"
  sleep 0.3
  window_shot "text-sharp-$tag"
  press alt+F11
  window_geometry
  expect_screen screen_colour 2 "$WAIT" "the browser in integer scaling ($tag)" "$((X + 120)) $((Y + 160)) $TEXT_BLUE" \
    "$((X + 119)) $((Y + 160)) $BLACK" "$((X + 120)) $((Y + 159)) $BLACK" "$((X + 839)) $((Y + 559)) $TEXT_BLUE" \
    "$((X + 840)) $((Y + 559)) $BLACK" "$((X + 839)) $((Y + 560)) $BLACK"
  sleep 0.3
  window_shot "text-integer-$tag"
}

# same_shot NAME OTHER WIDTH WHAT: $WORK/NAME.rgb and $WORK/OTHER.rgb, shots of a window
# WIDTH pixels wide, hold the same bytes; else the test fails with WHAT, how many pixels
# differ and the first of them.
same_shot() {
  local a="$WORK/$1.rgb" b="$WORK/$2.rgb" width=$3 what=$4 first pixels
  cmp -s "$a" "$b" && return 0
  [ "$(stat -c %s "$a")" = "$(stat -c %s "$b")" ] ||
    fail "$what: $1 has $(stat -c %s "$a") bytes, $2 $(stat -c %s "$b")"
  first=$(cmp "$a" "$b" | awk '{ sub(",", "", $5); print int(($5 - 1) / 3) }')
  pixels=$(cmp -l "$a" "$b" | awk '{ print int(($1 - 1) / 3) }' | uniq | wc -l)
  fail "$what: $pixels pixels differ, the first at ($((first % width)), $((first / width))):" \
    "[$(od -An -tu1 -j $((first * 3)) -N3 "$a" | xargs)] in $1, [$(od -An -tu1 -j $((first * 3)) -N3 "$b" | xargs)] in $2"
}

# pictures.pl, for the files the tests make and check.
pictures() { perl "$XVFB_DIR/pictures.pl" "$@"; }
