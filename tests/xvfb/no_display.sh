#!/usr/bin/env bash
# SPDX-License-Identifier: MIT
# Without a display runica says so in one line, how to run it under Xvfb, and ends with 1.
# Usage: no_display.sh RUNICA DEMO_FOLDER
set -u
RUNICA=$(realpath "$1")
DEMO=$(realpath "$2")
# In a sanitizer build the window's libraries (D-Bus, X, the GL driver) keep memory to the
# end, which the leak checker would count against runica; our own code's leaks are caught by
# the unit tests.
export ASAN_OPTIONS="${ASAN_OPTIONS:+$ASAN_OPTIONS:}detect_leaks=0"

WORK=$(mktemp -d)
trap 'rm -rf "$WORK"' EXIT
cp "$DEMO"/* "$WORK/"
fail() {
  echo "FAILED: $*" >&2
  exit 1
}
expected="runica: no display available (set DISPLAY, or run it under Xvfb: xvfb-run runica)"

# No DISPLAY at all, and a DISPLAY that names no server.
free=600
while [ -e "/tmp/.X11-unix/X$free" ] || [ -e "/tmp/.X$free-lock" ]; do free=$((free + 1)); done
for display in "" ":$free"; do
  (cd "$WORK" && env -u WAYLAND_DISPLAY -u SDL_VIDEODRIVER DISPLAY="$display" timeout 60 "$RUNICA" \
    >"$WORK/out" 2>"$WORK/err")
  rc=$?
  [ "$rc" = 1 ] || fail "DISPLAY='$display': exit code $rc, not 1"
  [ "$(cat "$WORK/err")" = "$expected" ] || fail "DISPLAY='$display': stderr was: $(cat "$WORK/err")"
  [ ! -s "$WORK/out" ] || fail "DISPLAY='$display': wrote to stdout"
done
echo "PASSED"
