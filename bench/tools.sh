#!/usr/bin/env bash
# SPDX-License-Identifier: MIT
# bench/tools.sh BUILD_DIR — the tools around the program, in `make bench` after run.sh. A
# report, not a test:
#   1. runica-convert picture beside ImageMagick on the same two pictures (320x200 and
#      4000x3000): CPU and wall time;
#   2. runica-script's peak memory for scripts of 10^4 and 10^6 steps;
#   3. runica PICTURE refusing a picture whose every name is taken (9999 files to look at);
#   4. where a DOS emulator is installed (dosbox), its idle CPU for a 16-byte polling loop
#      under Xvfb, beside which Runica's own idle figures of run.sh can be read.
set -u
BUILD=$(realpath "${1:?usage: bench/tools.sh BUILD_DIR}")
HERE=$(dirname "$(realpath "$0")")
CONVERT_TOOL="$BUILD/runica-convert"
SCRIPT_HOST="$BUILD/runica-script"
DEMO="$BUILD/demo"
RUNS=5
WORK=$(mktemp -d)
trap 'rm -rf "$WORK"' EXIT

# "wall user+sys maxrss_kb" of one run of a command, from GNU time.
measure() {
  /usr/bin/time -f "%e %U %S %M" -o "$WORK/time" "$@" >/dev/null 2>&1
  # GNU time puts "Command exited with non-zero status N" first where the command fails.
  tail -n 1 "$WORK/time" | awk '{ printf "%.3f %.3f %d\n", $1, $2 + $3, $4 }'
}

# The median of RUNS runs: "wall s, CPU s".
median_runs() {
  local i
  for ((i = 0; i < RUNS; i++)); do measure "$@"; done | sort -k2 -n | awk -v n="$RUNS" '
    { wall[NR] = $1; cpu[NR] = $2 }
    END { m = int((n + 1) / 2); printf "CPU %.3f s, wall %.3f s (median of %d)", cpu[m], wall[m], n }'
}

# Debian's ImageMagick (package imagemagick) by its full path: a `convert` earlier on PATH
# may be another program of that name.
IMAGEMAGICK=/usr/bin/convert
echo "-- runica-convert picture beside ImageMagick (convert -resize 320x200 -colors 256)"
if [ ! -x /usr/bin/time ]; then
  echo "skipped: needs /usr/bin/time (package time)"
elif ! "$IMAGEMAGICK" -version 2>/dev/null | grep ImageMagick >/dev/null; then
  echo "skipped: $IMAGEMAGICK is not ImageMagick's convert (apt-get install imagemagick to compare)"
else
  "$IMAGEMAGICK" -size 320x200 plasma:fractal -seed 7 "$WORK/small.png" 2>/dev/null
  "$IMAGEMAGICK" -size 4000x3000 plasma:fractal -seed 7 -quality 92 "$WORK/photo.jpg" 2>/dev/null
  for picture in small.png photo.jpg; do
    echo "$picture:"
    echo "  runica-convert: $(median_runs "$CONVERT_TOOL" picture "$WORK/$picture" "$WORK/OUT.CEL" --palette "$WORK/OUT.COL" --fit scale)"
    echo "  ImageMagick:    $(median_runs "$IMAGEMAGICK" "$WORK/$picture" -resize 320x200 -colors 256 "$WORK/out.bmp")"
  done
fi
echo

echo "-- runica-script peak memory (RSS) by script length"
if [ ! -x /usr/bin/time ]; then
  echo "skipped: needs /usr/bin/time (package time)"
else
  for steps in 10000 1000000; do
    # Pointer moves over the capture loop, then the end of the script.
    awk -v n="$steps" 'BEGIN { for (i = 0; i < n; i++) printf "move %d %d\n", i % 300, i % 180 }' >"$WORK/long.script"
    read -r wall cpu rss < <(cd "$DEMO" && measure "$SCRIPT_HOST" "$WORK/long.script")
    echo "$steps steps: peak RSS $((rss / 1024)) MB, $wall s"
  done
fi
echo

echo "-- runica PICTURE in a folder where LETTERS.CEL ... LET9999.CEL all hold something else (refused)"
if [ ! -x /usr/bin/time ]; then
  echo "skipped: needs /usr/bin/time (package time)"
else
  mkdir -p "$WORK/taken"
  cp "$DEMO"/* "$WORK/taken/"
  awk 'BEGIN { for (n = 1; n <= 9999; n++) { s = "LETTERS"; if (n > 1) { d = n ""; s = substr(s, 1, 7 - length(d)) d }
    f = "'"$WORK/taken/"'" s ".CEL"; print "x" > f; close(f) } }'
  "$CONVERT_TOOL" view "$DEMO/SAMPLE.CEL" "$WORK/taken/letters.png" --palette "$DEMO/PALLETTE.COL" >/dev/null
  echo "  $(cd "$WORK/taken" && median_runs env -u DISPLAY -u WAYLAND_DISPLAY "$BUILD/runica" letters.png)"
fi
echo

echo "-- a DOS emulator idling in a polling loop (mouse position and key test, as the program's loops poll)"
if ! command -v dosbox >/dev/null; then
  echo "skipped: no dosbox installed (apt-get install dosbox to compare)"
  exit 0
fi
. "$HERE/../tests/xvfb/xvfb_common.bash"
need_tools Xvfb
start_xvfb
# mov ax,3 / int 33h / mov ah,1 / int 16h / jz back to the start / mov ax,4C00h / int 21h
printf '\xb8\x03\x00\xcd\x33\xb4\x01\xcd\x16\x74\xf5\xb8\x00\x4c\xcd\x21' >"$WORK/POLL.COM"
SECONDS_IDLE=10
dosbox -c "mount c $WORK" -c "c:" -c "POLL.COM" >/dev/null 2>&1 &
DOSBOX=$!
sleep 3
ticks() { awk '{ print $14 + $15 }' "/proc/$DOSBOX/stat"; }
before=$(ticks)
sleep "$SECONDS_IDLE"
after=$(ticks)
kill "$DOSBOX" 2>/dev/null
wait "$DOSBOX" 2>/dev/null
hz=$(getconf CLK_TCK)
awk -v t=$((after - before)) -v hz="$hz" -v s="$SECONDS_IDLE" 'BEGIN { printf "dosbox (default cycles): %.1f %% of a core over %d s\n", 100 * t / hz / s, s }'
