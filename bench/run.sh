#!/usr/bin/env bash
# bench/run.sh BUILD_DIR — the benchmark report: one capture-loop redraw beside a plain
# 64000-byte copy, then, under Xvfb, the real window's idle CPU in the capture loop and the
# time from an input event to the frame that shows it. A report, not a pass/fail test.
set -u
BUILD=$(realpath "${1:?usage: bench/run.sh BUILD_DIR}")
HERE=$(dirname "$(realpath "$0")")
RUNICA="$BUILD/runica"
DEMO="$BUILD/demo"
REDRAW="$BUILD/bench/runica_redraw_bench"

echo "== Runica benchmarks"
echo
echo "-- Capture-loop redraw (flip, outline, readout) beside a 64000-byte memcpy"
if [ -x "$REDRAW" ]; then
  "$REDRAW" --benchmark_color=false 2>&1 | grep -v '^\*\*\*WARNING\*\*\* Library was built as DEBUG'
else
  echo "not built: $REDRAW (configure with -DRUNICA_BENCH=ON)"
fi
echo

. "$HERE/../tests/xvfb/xvfb_common.bash"
# Nothing below is a test: a missing tool skips the rest of the report.
skip() {
  echo "skipped: $*"
  exit 0
}
need_tools Xvfb xdotool
[ -x "$RUNICA" ] || skip "not built: $RUNICA"

start_xvfb
export RUNICA_TRACE_LATENCY="$WORK/latency.trace"
start_runica "$RUNICA" "$DEMO"
find_picture
point_at 160 100
sleep 1

echo "-- Idle CPU of runica in the capture loop (Xvfb, 10 s, pointer resting on the picture)"
ticks() { awk '{ print $14 + $15 }' "/proc/$RUNICA_PID/stat"; }
hz=$(getconf CLK_TCK)
before=$(ticks)
sleep 10
after=$(ticks)
awk -v d=$((after - before)) -v hz="$hz" \
  'BEGIN { printf "cpu: %.2f%% of one core (goal: under 3%%)\n", d * 100 / (hz * 10) }'
echo

echo "-- Input event to the frame that shows it (Xvfb, 200 pointer moves, 30 ms apart)"
for i in $(seq 200); do
  point_at $((20 + (i * 37) % 280)) $((20 + (i * 23) % 160))
  sleep 0.03
done
sleep 0.3
kill -TERM "$RUNICA_PID"
wait_runica 10
if [ -s "$RUNICA_TRACE_LATENCY" ]; then
  awk '{ print $2 - $1 }' "$RUNICA_TRACE_LATENCY" | sort -n | awk '
    { v[NR] = $1 }
    END {
      p50 = v[int((NR + 1) / 2)]; p99 = v[int(NR * 0.99 + 0.999)]; if (p99 == "") p99 = v[NR]
      printf "frames: %d  median: %.2f ms  p99: %.2f ms  max: %.2f ms (goal: within one frame, 16.7 ms at 60 Hz)\n",
        NR, p50 / 1000, p99 / 1000, v[NR] / 1000
    }'
else
  echo "no frames were traced"
fi
