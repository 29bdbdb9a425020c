#!/usr/bin/env bash
# SPDX-License-Identifier: MIT
# bench/run.sh BUILD_DIR — the benchmark report of `make bench`. A report, not a test:
#   1. a frame's work beside a plain 64000-byte copy (runica_redraw_bench);
#   2. the real window under Xvfb: start-up to the first frame, idle CPU in the capture loop,
#      with the menu bar open and with a drop-down open, input-to-frame latency of pointer
#      moves and of keys, and the time a present takes there;
#   3. the wall time of a scripted session of 62 captures and a SAVE (runica-script);
#   4. a big folder of camera names, 10^3, 10^4 and 10^5 entries: short names, a listing and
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
STARTS=5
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
echo "-- 4. A folder of camera names IMG_2023NNNNNN.jpg (Google Benchmark; goal: linear growth, O(N))"
if [ -x "$FOLDER" ]; then
  "$FOLDER" --benchmark_color=false 2>&1 | grep -v '^\*\*\*WARNING\*\*\* Library was built as DEBUG'
else
  echo "not built: $FOLDER (configure with -DRUNICA_BENCH=ON)"
fi
echo

. "$HERE/../tests/xvfb/xvfb_common.bash"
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
echo "Start-up, from exec to the first frame that shows the capture box ($STARTS starts):"
starts=()
for i in $(seq "$STARTS"); do
  export RUNICA_TRACE_FRAMES="$WORK/start$i.trace"
  t0=$(now_us)
  start_runica "$RUNICA" "$DEMO"
  first=
  for _ in $(seq 200); do
    first=$(awk '!/^#/ && $4 == 19 && $5 == 1 { print $1; exit }' "$RUNICA_TRACE_FRAMES" 2>/dev/null)
    [ -n "$first" ] && break
    sleep 0.05
  done
  kill -TERM "$RUNICA_PID"
  wait_runica 10
  [ -n "$first" ] && starts+=($((first - t0)))
done
printf '%s\n' "${starts[@]}" | summary_ms
echo " (goal: well under a second)"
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

echo "-- 3. A scripted session: LOAD CEL, 62 captures, SAVE, QUIT (runica-script, $SESSIONS runs)"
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
