#!/usr/bin/env bash
# SPDX-License-Identifier: MIT
# bench/run.sh BUILD_DIR — the benchmark report of `make bench`. A report, not a test:
#   1. a frame's work beside a plain 64000-byte copy (runica_redraw_bench);
#   2. the real window under Xvfb: idle CPU in the capture loop, with the menu bar open and
#      with a drop-down open, input-to-frame latency of pointer moves and of keys, and the
#      time a present takes there;
#   3. the real window measured from outside the program: idle CPU at the browser's drive
#      prompt (a blinking cursor) and in its list, CPU and frames a second while the pointer
#      moves at 30, 100 and 200 events a second, the latency from an XTEST pointer move or
#      key to the window's pixels changing, start-up through both present paths, each
#      present path beside the anchor, and the floor (a bare Xlib program doing only the
#      window's wakes and hand-overs) beside the pointer's and the drive prompt's figures;
#   4. the wall time of a scripted session of 62 captures and a SAVE (runica-script).
#   5. a big folder of camera names, 10^3, 10^4 and 10^5 entries: short names, a listing and
#      a SAVE's look-up, each with the growth Google Benchmark fits to it (runica_folder_bench).
# docs/performance.md explains the method and shows the figures of one run.
set -u
BUILD=$(realpath "${1:?usage: bench/run.sh BUILD_DIR}")
HERE=$(dirname "$(realpath "$0")")
RUNICA="$BUILD/runica"
SCRIPT_HOST="$BUILD/runica-script"
DEMO="$BUILD/demo"
REDRAW="$BUILD/bench/runica_redraw_bench"
FOLDER="$BUILD/bench/runica_folder_bench"
PROBE="$BUILD/bench/runica_latency_probe"
SESSIONS=5

now_us() { echo "${EPOCHREALTIME/[.,]/}"; }

# Median, 99th percentile and largest of the numbers on standard input, in milliseconds.
summary_ms() {
  sort -n | awk '
    { v[NR] = $1 }
    END {
      if (NR == 0) { print "no samples"; exit }
      p99 = int(NR * 0.99 + 0.999); if (p99 > NR) p99 = NR
      printf "%d samples, median %.2f ms, p99 %.2f ms, max %.2f ms", NR, v[int((NR + 1) / 2)] / 1000, v[p99] / 1000, v[NR] / 1000
    }'
}

echo "== Runica benchmarks, $(date -u +%Y-%m-%dT%H:%M:%SZ), $(nproc) cores, load average $(cut -d' ' -f1-3 /proc/loadavg)"
echo
echo "-- 1. A frame's work beside a 64000-byte memcpy (Google Benchmark, one thread)"
if [ -x "$REDRAW" ]; then
  "$REDRAW" --benchmark_color=false 2>&1 | grep -v '^\*\*\*WARNING\*\*\* Library was built as DEBUG'
else
  echo "not built: $REDRAW (configure with -DRUNICA_BENCH=ON)"
fi
echo

# Run here, before the window's part, which skips the rest of the report without Xvfb.
echo "-- 5. A folder of camera names IMG_2023NNNNNN.jpg (Google Benchmark; goal: linear growth, O(N))"
if [ -x "$FOLDER" ]; then
  "$FOLDER" --benchmark_color=false 2>&1 | grep -v '^\*\*\*WARNING\*\*\* Library was built as DEBUG'
else
  echo "not built: $FOLDER (configure with -DRUNICA_BENCH=ON)"
fi
echo

. "$HERE/../tests/xvfb/xvfb_common.bash"
. "$HERE/../tests/xvfb/weston_common.bash"
# Nothing below is a test: a missing tool skips the rest of the report.
skip() {
  echo "skipped: $*"
  exit 0
}
need_tools Xvfb xdotool import od
[ -x "$RUNICA" ] || skip "not built: $RUNICA"
start_xvfb

# CPU time of every thread of runica so far, in nanoseconds (the scheduler's own count,
# finer than the clock ticks of /proc/PID/stat).
cpu_ns() {
  local t sum=0 run rest
  for t in /proc/"$RUNICA_PID"/task/*/schedstat; do
    read -r run rest <"$t" 2>/dev/null || continue
    sum=$((sum + run))
  done
  echo "$sum"
}

# Idle CPU over `seconds`, as a share of one core.
idle_cpu() {
  local seconds=$1 what=$2 before after t0 t1
  before=$(cpu_ns)
  t0=$(now_us)
  sleep "$seconds"
  after=$(cpu_ns)
  t1=$(now_us)
  awk -v ns=$((after - before)) -v us=$((t1 - t0)) -v what="$what" \
    'BEGIN { printf "%-34s %.3f%% of one core (goal: under 1%%)\n", what ":", ns / 10 / us }'
}

echo "-- 2. The real window under Xvfb (1024x768x24, no window manager, 960x720 window)"
echo
export RUNICA_TRACE_FRAMES="$WORK/frames.trace"
start_runica "$RUNICA" "$DEMO"
find_picture
point_at 160 100
sleep 1
echo "Idle CPU, 10 s each, the pointer resting on the picture:"
idle_cpu 10 "capture loop"
GREY="170 170 170"   # colour 7 of the power-on palette, the menu face
point_at 20 3
xdotool click 1
expect_colours 10 "the menu bar" "315 9 $GREY" "100 1 $GREY"
sleep 1
idle_cpu 10 "menu bar open"
xdotool click 1
expect_colours 10 "the SCREEN drop-down" "50 44 $GREY" "50 13 $GREY"
sleep 1
idle_cpu 10 "SCREEN drop-down open"
point_at 20 43
xdotool click 1
sleep 0.3
point_at 300 3
xdotool click 1
sleep 0.3
point_at 160 100
sleep 0.5
echo

# Each line of the trace is a frame: wall time, how long its present took, and how long
# after the input it shows it arrived (-1 when it follows none).
pointer_from=$(now_us)
for i in $(seq 200); do
  point_at $((20 + (i * 37) % 280)) $((60 + (i * 23) % 120))
  sleep 0.03
done
sleep 0.3
keys_from=$(now_us)
xdotool windowfocus "$WINDOW"
for i in $(seq 100); do
  if [ $((i % 2)) = 1 ]; then xdotool key Tab; else xdotool key shift+Tab; fi
  sleep 0.05
done
sleep 0.3
keys_to=$(now_us)
kill -TERM "$RUNICA_PID"
wait_runica 10
latencies() { awk -v from="$1" -v to="$2" '!/^#/ && $1 >= from && $1 < to && $3 >= 0 { print $3 }' "$RUNICA_TRACE_FRAMES"; }
echo "Input event to the frame that shows it (goal: within one display frame, 16.7 ms at 60 Hz):"
echo "  pointer moves (200, 30 ms apart): $(latencies "$pointer_from" "$keys_from" | summary_ms)"
echo "  size keys (100, 50 ms apart):     $(latencies "$keys_from" "$keys_to" | summary_ms)"
echo "Time one present takes in this window (the same frames):"
echo "  $(awk -v from="$pointer_from" -v to="$keys_to" '!/^#/ && $1 >= from && $1 < to { print $2 }' "$RUNICA_TRACE_FRAMES" | summary_ms)"
echo


# ---- 3. The real window measured from outside ------------------------------------------
# CPU is the scheduler's count for all of runica's threads (cpu_ns); pointer events come
# from one xdotool process; latency is from the XTEST event runica_latency_probe sends to
# the screen pixel it polls changing.

# The screen position of display pixel (x, y)'s centre, "X Y", in the picture found last.
screen_of() { echo "$((PIC_X + (2 * $1 + 1) * PIC_W / 640)) $((PIC_Y + (2 * $2 + 1) * PIC_H / 400))"; }
# The screen position that points the mouse driver at display pixel (x, y).
pointer_of() { echo "$((PIC_X + $(middle_of $((2 * $1)) "$PIC_W" 640))) $((PIC_Y + $(middle_of "$2" "$PIC_H" 200)))"; }

# Frames the trace holds so far (0 without one).
frames_traced() { [ -n "${RUNICA_TRACE_FRAMES:-}" ] && grep -vc '^#' "$RUNICA_TRACE_FRAMES" || echo 0; }

# Moves the pointer `rate` times a second for `seconds` over the picture, in one xdotool
# process, and prints the rate reached with runica's CPU (without a trace) or its frames a
# second (with one) over that time.
motion_at() {
  local rate=$1 seconds=$2 label=$3 n i args=() gap cpu0 cpu1 f0 f1 t0 t1
  n=$((rate * seconds))
  gap=$(awk -v r="$rate" 'BEGIN { printf "%.4f", 1 / r }')
  for i in $(seq "$n"); do
    # shellcheck disable=SC2046
    args+=(mousemove $(pointer_of $((20 + (i * 37) % 280)) $((60 + (i * 23) % 120))) sleep "$gap")
  done
  f0=$(frames_traced)
  cpu0=$(cpu_ns)
  t0=$(now_us)
  xdotool "${args[@]}"
  t1=$(now_us)
  cpu1=$(cpu_ns)
  f1=$(frames_traced)
  if [ -n "${RUNICA_TRACE_FRAMES:-}" ]; then
    awk -v n="$n" -v us=$((t1 - t0)) -v f=$((f1 - f0)) -v what="$label" 'BEGIN {
      printf "  %-22s %5.0f events/s sent: %5.1f frames/s\n", what, n * 1e6 / us, f * 1e6 / us }'
  else
    awk -v n="$n" -v ns=$((cpu1 - cpu0)) -v us=$((t1 - t0)) -v what="$label" 'BEGIN {
      printf "  %-22s %5.0f events/s sent: %6.2f%% of one core\n", what, n * 1e6 / us, ns / 10 / us }'
  fi
}

# Idle CPU over `seconds`, indented.
idle_at() { echo "  $(idle_cpu "$@")"; }

# Start-ups of `count`, from exec to the first frame of the capture box, through `present`.
startups() {
  local present=$1 count=$2 i t0 first starts=()
  for i in $(seq "$count"); do
    RUNICA_PRESENT=$present RUNICA_TRACE_FRAMES="$WORK/start-$present-$i.trace" start_runica_timed
    first=
    for _ in $(seq 200); do
      first=$(awk '!/^#/ && $4 == 19 && $5 == 1 { print $1; exit }' "$WORK/start-$present-$i.trace" 2>/dev/null)
      [ -n "$first" ] && break
      sleep 0.05
    done
    kill -TERM "$RUNICA_PID"
    wait_runica 10
    [ -n "$first" ] && starts+=($((first - START_US)))
  done
  printf '%s\n' "${starts[@]}" | summary_ms
}
start_runica_timed() {
  START_US=$(now_us)
  start_runica "$RUNICA" "$DEMO"
}

# Threads and resident memory of the process measured, "N threads, M MB".
process_size() {
  local threads
  threads=$(find /proc/"$RUNICA_PID"/task -mindepth 1 -maxdepth 1 | wc -l)
  echo "$threads thread$([ "$threads" = 1 ] || echo s), $(awk '/^VmRSS/ { printf "%d MB", $2 / 1024 }' /proc/"$RUNICA_PID"/status)"
}

# The socket reads (recvmsg) a pointer event costs, counted by strace over 5 s at 100 events
# a second; nothing without strace.
reads_per_event() {
  command -v strace >/dev/null || return 0
  local log="$WORK/strace.txt" tracer
  strace -f -c -e trace=recvmsg -p "$RUNICA_PID" -o "$log" 2>/dev/null &
  tracer=$!
  sleep 0.5
  motion_at 100 5 "(under strace)" >/dev/null
  kill -INT "$tracer"
  wait "$tracer" 2>/dev/null
  awk '$NF == "recvmsg" { printf "  %.1f socket reads (recvmsg) a pointer event\n", $4 / 500 }' "$log"
}

# The floor under the window's figures (bench/present_floor.cpp): a bare Xlib program that
# does only the window's part of the work, its wakes and hand-overs to the server, started
# as `runica_present_floor MODE` and measured as runica is (its PID in RUNICA_PID).
start_floor() {
  local floor="$BUILD/bench/runica_present_floor"
  if [ ! -x "$floor" ]; then
    echo "  floor: not built ($floor)"
    return 1
  fi
  "$floor" "$1" &
  RUNICA_PID=$!
  WINDOW=
  for _ in $(seq 100); do
    WINDOW=$(xdotool search --onlyvisible --name '^Floor$' 2>/dev/null | head -n 1)
    [ -n "$WINDOW" ] && return 0
    sleep 0.1
  done
  echo "  floor: no window appeared"
  stop_floor
  return 1
}
stop_floor() {
  kill -TERM "$RUNICA_PID" 2>/dev/null
  wait "$RUNICA_PID" 2>/dev/null
  RUNICA_PID=
}

# Each present path at 100 pointer events a second, in the 960x720 window and full screen,
# beside the anchor: a plain SDL2 program that redraws its whole 960x720 window surface once
# per pointer event (bench/redraw_anchor.cpp).
present_paths() {
  local anchor="$BUILD/bench/runica_redraw_anchor" label present driver
  echo "Each present path at 100 pointer events a second, 10 s each (goal: the window surface"
  echo "under 1% of a core, the renderer under twice the anchor):"
  if [ -x "$anchor" ]; then
    "$anchor" &
    RUNICA_PID=$!
    WINDOW=
    for _ in $(seq 100); do
      WINDOW=$(xdotool search --onlyvisible --name '^Anchor$' 2>/dev/null | head -n 1)
      [ -n "$WINDOW" ] && break
      sleep 0.1
    done
    if [ -n "$WINDOW" ]; then
      find_picture
      sleep 1
      motion_at 100 10 "anchor, 960x720"
      echo "    ($(process_size))"
    fi
    kill -TERM "$RUNICA_PID" 2>/dev/null
    wait "$RUNICA_PID" 2>/dev/null
    RUNICA_PID=
  else
    echo "  anchor: not built ($anchor)"
  fi
  if start_floor pointer; then
    find_picture
    sleep 1
    motion_at 100 10 "floor, 960x720"
    echo "    (a bare Xlib program handing two small rectangles to the server a frame)"
    stop_floor
  fi
  for label in "surface:surface:" "renderer:renderer:" "OpenGL:renderer:opengl"; do
    IFS=: read -r label present driver <<<"$label"
    export RUNICA_PRESENT=$present
    if [ -n "$driver" ]; then export SDL_RENDER_DRIVER=$driver; else unset SDL_RENDER_DRIVER; fi
    start_runica "$RUNICA" "$DEMO"
    find_picture
    point_at 160 100
    sleep 1
    motion_at 100 10 "$label, 960x720"
    echo "    ($(process_size))"
    reads_per_event
    press alt+Return
    sleep 1
    find_picture
    point_at 160 100
    sleep 0.5
    motion_at 100 10 "$label, full screen"
    kill -TERM "$RUNICA_PID"
    wait_runica 10
  done
  unset RUNICA_PRESENT SDL_RENDER_DRIVER
  echo " (the renderer is SDL's software renderer where the window has a framebuffer, as on"
  echo "  X11; OpenGL, on Mesa's software rasteriser here, is what KMS/DRM gets)"
  echo
}

# beside_weston COMMAND...: runs the command, and puts weston's CPU over the same time in
# WESTON_SHARE ("N.NNN% of one core").
beside_weston() {
  local w0 w1 t0 t1
  w0=$(RUNICA_PID=$WESTON_PID cpu_ns)
  t0=$(now_us)
  "$@"
  w1=$(RUNICA_PID=$WESTON_PID cpu_ns)
  t1=$(now_us)
  WESTON_SHARE=$(awk -v ns=$((w1 - w0)) -v us=$((t1 - t0)) 'BEGIN { printf "%.3f%% of one core", ns / 10 / us }')
}

# Runica on Wayland, a client of weston nested in the same Xvfb (kiosk shell, the window
# filling weston's 960x720 output): 100 pointer events a second through the window surface
# (shared-memory buffers of our own) and through OpenGL, and idle at the drive prompt, each
# with weston's own CPU beside it (the compositor's share of the frames, as the X server's
# is under X11, where it is not counted).
wayland_paths() {
  local label present
  echo "On Wayland (weston 960x720, kiosk shell, pixman, inside the same Xvfb), 10 s each:"
  if ! command -v weston >/dev/null; then
    echo "  not measured: weston is not installed"
    echo
    return
  fi
  start_weston
  for label in "window surface:surface" "OpenGL:renderer"; do
    IFS=: read -r label present <<<"$label"
    export RUNICA_PRESENT=$present
    find_picture
    point_at 160 100
    start_runica_on_weston "$RUNICA" "$DEMO"
    sleep 1
    beside_weston motion_at 100 10 "$label, 960x720"
    echo "    ($(process_size); weston meanwhile $WESTON_SHARE)"
    if [ "$present" = surface ]; then
      choose 20 13
      expect_text 10 "the drive prompt" "1 1 2 0 $GREY"
      sleep 1
      beside_weston idle_at 10 "drive prompt (blinking cursor)"
      echo "    (weston meanwhile $WESTON_SHARE)"
    fi
    kill -TERM "$RUNICA_PID"
    wait_runica 10
  done
  unset RUNICA_PRESENT
  kill "$WESTON_PID" 2>/dev/null
  wait "$WESTON_PID" 2>/dev/null
  WESTON_PID=
  echo " (goal: the window surface under twice the anchor; OpenGL, on Mesa's software"
  echo "  rasteriser here, is what SDL alone would give a Wayland window)"
  echo
}

window_from_outside() {
  echo "-- 3. The real window measured from outside the program (Xvfb, 960x720 window)"
  echo
  # CPU is measured without the frame trace, whose X round trip a frame would count too.
  unset RUNICA_PRESENT RUNICA_TRACE_FRAMES
  start_runica "$RUNICA" "$DEMO"
  find_picture
  point_at 160 100
  sleep 1
  echo "Pointer moving over the capture loop, 10 s at each rate, CPU (window surface):"
  motion_at 30 10 "30 events a second"
  motion_at 100 10 "100 events a second"
  motion_at 200 10 "200 events a second"
  echo " (goal: under 1% of a core at 100 events a second)"
  echo

  if [ -x "$PROBE" ]; then
    local p1 p2 w1 w2 box
    point_at 60 70
    sleep 0.5
    p1=$(pointer_of 60 70) w1=$(screen_of 65 70) p2=$(pointer_of 200 120) w2=$(screen_of 205 120)
    echo "XTEST event to changed pixels (goal: within one display frame, 16.7 ms):"
    # shellcheck disable=SC2086
    echo "  pointer moves (200, 40 ms apart): $("$PROBE" pointer 200 40 $p1 $w1 $p2 $w2 | awk '$1 >= 0' | summary_ms)"
    # The box's top-left corner at (200, 120) and 12 rows tall: Tab moves its bottom edge to
    # row 132, Shift+Tab back.
    point_at 200 120
    sleep 0.3
    xdotool windowfocus "$WINDOW"
    box=$(screen_of 205 132)
    # shellcheck disable=SC2086
    echo "  size keys (100, 60 ms apart):     $("$PROBE" keys 100 60 Tab shift+Tab $box | awk '$1 >= 0' | summary_ms)"
  else
    echo "latency from outside: not built ($PROBE; it needs libxtst-dev)"
  fi
  echo

  echo "Idle CPU, 10 s each, in the file browser (LOAD CEL):"
  choose 20 13
  expect_text 10 "the drive prompt" "1 1 2 0 $GREY"
  sleep 1
  idle_at 10 "drive prompt (blinking cursor)"
  press Return
  expect_text 10 "the browser" "1 1 0 0 $TEXT_BLUE"
  sleep 1
  idle_at 10 "browser list"
  echo " (goal: under 0.1% at the prompt)"
  kill -TERM "$RUNICA_PID"
  wait_runica 10
  if start_floor blink; then
    sleep 1
    idle_at 10 "floor, a cell turned every 133 ms" | sed 's/ (goal: .*)$//'
    echo "  (a bare Xlib program doing only the cursor's wakes and hand-overs)"
    stop_floor
  fi
  echo

  export RUNICA_TRACE_FRAMES="$WORK/motion.trace"
  start_runica "$RUNICA" "$DEMO"
  find_picture
  point_at 160 100
  sleep 1
  echo "Frames shown while the pointer moves, 5 s at each rate (from the frame trace):"
  motion_at 30 5 "30 events a second"
  motion_at 100 5 "100 events a second"
  motion_at 200 5 "200 events a second"
  echo " (goal: at most the display's refresh, 60 a second under Xvfb)"
  kill -TERM "$RUNICA_PID"
  wait_runica 10
  unset RUNICA_TRACE_FRAMES
  echo

  present_paths
  wayland_paths

  echo "Start-up, exec to the first frame of the capture box (5 starts each; goal: under 100 ms):"
  echo "  window surface: $(startups surface 5)"
  echo "  renderer:       $(startups renderer 5)"
  echo
}
window_from_outside

echo "-- 4. A scripted session: LOAD CEL, 62 captures, SAVE, QUIT (runica-script, $SESSIONS runs)"
[ -x "$SCRIPT_HOST" ] || skip "not built: $SCRIPT_HOST"
SESSION="$WORK/session"
mkdir -p "$SESSION"
cp "$DEMO"/* "$SESSION/"
{
  echo "idle 1"
  printf 'move 20 3\nclick\nclick\nmove 20 13\nclick\nkey enter\nkey down\nkey down\nkey enter\nmove 300 3\nclick\n'
  # Every character from space to "Z" over its glyph in SAMPLE.CEL, then three once more.
  for c in $(seq 32 90) 65 66 67; do
    k=$((c - 32))
    key=$(printf "\\$(printf '%03o' "$c")")
    [ "$c" = 32 ] && key=space
    printf 'move %d %d\nkey %s\nkey y\n' $((20 * (k % 16) + 4)) $((60 + 20 * (k / 16) + 4)) "$key"
  done
  printf 'move 160 3\nclick\nclick\nmove 160 25\nclick\ntype BENCH.FNT\nkey enter\n'
  printf 'move 220 3\nclick\nmove 220 19\nclick\n'
} >"$WORK/session.script"
sessions=()
for i in $(seq "$SESSIONS"); do
  rm -f "$SESSION/BENCH.FNT"
  t0=$(now_us)
  (cd "$SESSION" && "$SCRIPT_HOST" "$WORK/session.script" --log "$WORK/session.log" >/dev/null 2>&1)
  rc=$?
  t1=$(now_us)
  if [ "$rc" != 0 ] || [ "$(stat -c %s "$SESSION/BENCH.FNT" 2>/dev/null)" != 6200 ]; then
    echo "the session failed (exit code $rc)"
    break
  fi
  sessions+=($((t1 - t0)))
done
[ ${#sessions[@]} -gt 0 ] && printf '%s\n' "${sessions[@]}" | summary_ms
echo " of wall time a session, $(grep -c '^delay 1500$' "$WORK/session.log") pauses of 1500 ms taking none"
