# tests/xvfb/xvfb_common.bash — shared steps of the real-window tests: a private Xvfb, a
# scratch copy of the demo folder, screenshots and the picture's place in the window.
# Sourced by the tests; not a test itself.

# In a sanitizer build the window's libraries (D-Bus, X, the GL driver) keep memory to the
# end, which the leak checker would count against runica; our own code's leaks are caught by
# the unit tests.
export ASAN_OPTIONS="${ASAN_OPTIONS:+$ASAN_OPTIONS:}detect_leaks=0"

# The picture's place on the screen, as the window lays it out: set by find_picture.
PIC_X=0 PIC_Y=0 PIC_W=1 PIC_H=1

skip() {
  echo "SKIPPED: $*"
  exit 0
}

fail() {
  echo "FAILED: $*" >&2
  exit 1
}

need_tools() {
  local tool
  for tool in "$@"; do
    command -v "$tool" >/dev/null 2>&1 || skip "$tool is not installed"
  done
}

# Starts Xvfb on a display it finds free itself and exports DISPLAY; everything is torn
# down on exit.
start_xvfb() {
  WORK=$(mktemp -d)
  XVFB_PID=
  RUNICA_PID=
  trap cleanup EXIT
  Xvfb -displayfd 3 -screen 0 1024x768x24 -nolisten tcp 3>"$WORK/display" >"$WORK/xvfb.log" 2>&1 &
  XVFB_PID=$!
  local i n=
  for i in $(seq 100); do
    n=$(head -n 1 "$WORK/display" 2>/dev/null)
    [ -n "$n" ] && break
    kill -0 "$XVFB_PID" 2>/dev/null || break
    sleep 0.1
  done
  if [ -z "$n" ]; then
    cat "$WORK/xvfb.log" >&2
    fail "Xvfb did not start"
  fi
  export DISPLAY=":$n"
  unset WAYLAND_DISPLAY
}

cleanup() {
  if [ -n "$RUNICA_PID" ] && kill -0 "$RUNICA_PID" 2>/dev/null; then
    kill -KILL "$RUNICA_PID" 2>/dev/null
    wait "$RUNICA_PID" 2>/dev/null
  fi
  if [ -n "$XVFB_PID" ]; then
    kill "$XVFB_PID" 2>/dev/null
    wait "$XVFB_PID" 2>/dev/null
  fi
  [ -n "$WORK" ] && rm -rf "$WORK"
}

# Starts runica in a copy of the demo folder; its output goes to $WORK/runica.out and .err.
start_runica() {
  local exe=$1 demo=$2
  mkdir -p "$WORK/demo"
  cp "$demo"/* "$WORK/demo/"
  (cd "$WORK/demo" && exec "$exe" >"$WORK/runica.out" 2>"$WORK/runica.err") &
  RUNICA_PID=$!
  WINDOW=$(timeout 10 xdotool search --sync --name '^Runica$' | head -n 1)
  [ -n "$WINDOW" ] || fail "no window titled Runica appeared"
}

# Waits for runica to end and sets RUNICA_RC; fails after `seconds`.
wait_runica() {
  local seconds=${1:-10} i
  for i in $(seq $((seconds * 10))); do
    kill -0 "$RUNICA_PID" 2>/dev/null || break
    sleep 0.1
  done
  kill -0 "$RUNICA_PID" 2>/dev/null && fail "runica did not end within $seconds s"
  wait "$RUNICA_PID"
  RUNICA_RC=$?
  RUNICA_PID=
}

# The largest 4:3 rectangle centred in the window, in screen coordinates.
find_picture() {
  local X Y WIDTH HEIGHT SCREEN WINDOW_ID
  eval "$(xdotool getwindowgeometry --shell "$WINDOW")"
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

# "R G B" of the screenshot at the centre of display pixel (x, y).
colour_at() {
  local x=$1 y=$2
  local sx=$((PIC_X + (2 * x + 1) * PIC_W / 640)) sy=$((PIC_Y + (2 * y + 1) * PIC_H / 400))
  od -An -tu1 -j $(((sy * 1024 + sx) * 3)) -N3 "$WORK/shot.rgb" | awk '{print $1, $2, $3}'
}

# Screenshots until every "x y R G B" check holds; fails after `seconds` with what it saw.
expect_colours() {
  local seconds=$1 what=$2
  shift 2
  local checks=("$@") i check ok seen got x y r g b
  for i in $(seq $((seconds * 5))); do
    screenshot
    ok=1
    seen=
    for check in "${checks[@]}"; do
      read -r x y r g b <<<"$check"
      got=$(colour_at "$x" "$y")
      seen="$seen ($x,$y)=[$got]"
      [ "$got" = "$r $g $b" ] || ok=0
    done
    [ $ok = 1 ] && return 0
    sleep 0.2
  done
  fail "$what: saw$seen"
}
