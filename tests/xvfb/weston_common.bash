# SPDX-License-Identifier: MIT
# tests/xvfb/weston_common.bash — the real window on Wayland: weston in an X window of our
# Xvfb, its kiosk shell giving runica's window the whole of its 960x720 output, so that
# weston's X window shows runica's window pixel for pixel, the X pointer over it is the
# Wayland pointer, and the steps of xvfb_common.bash work on it as on an X11 window.
# Sourced after xvfb_common.bash; not a test itself.

# After start_xvfb: weston on a socket of its own in a private runtime folder; WINDOW is
# weston's X window. Returns once the socket answers and the window is shown; weston's
# output goes to $WORK/weston.log, which cleanup shows when the test fails.
#
# Weston's pointer is always on its output: where the X pointer last was over weston's
# window, or at (100, 100) of the output until it has been there. A window that fills the
# output has it over it from its first frame, and no Wayland client can move it, so runica
# starts with the box under it (on X11 runica moves the pointer onto the box instead).
start_weston() {
  WESTON_RUNTIME="$WORK/wayland"
  WESTON_SOCKET="runica-${DISPLAY#:}"
  mkdir -m 700 "$WESTON_RUNTIME" || fail "no runtime folder for weston"
  # --no-config: nothing of the machine's weston.ini. Pixman: no GPU. --idle-time=0: the
  # output is never blanked.
  XDG_RUNTIME_DIR="$WESTON_RUNTIME" weston --no-config --backend=x11-backend.so --use-pixman \
    --shell=kiosk-shell.so --width=960 --height=720 --socket="$WESTON_SOCKET" --idle-time=0 \
    >"$WORK/weston.log" 2>&1 &
  WESTON_PID=$!
  WINDOW=
  wait_until weston_ready && kill -0 "$WESTON_PID" 2>/dev/null && return 0
  fail "weston did not start on $DISPLAY"
}

# 0 once weston's X window is shown (in WINDOW) and its socket answers, or once weston has
# ended. The window is found by its class: its title is only in _NET_WM_NAME, which
# xdotool's search by name does not read.
weston_ready() {
  kill -0 "$WESTON_PID" 2>/dev/null || return 0
  WINDOW=$(xdotool search --onlyvisible --class '^Weston Compositor$' 2>/dev/null | head -n 1)
  [ -n "$WINDOW" ] && wayland_answers
}

# 0 when the compositor answers a round trip on its socket: wl_display (object 1) sync
# (opcode 0, a 12-byte message) with the new callback 2, answered by the callback's done.
wayland_answers() {
  timeout 5 perl -MIO::Socket::UNIX -e '
    my $socket = IO::Socket::UNIX->new(Peer => $ARGV[0]) or exit 1;
    print $socket pack("LLL", 1, 12 << 16, 2);
    read($socket, my $event, 8) == 8 or exit 1;
    my ($object, $opcode) = unpack("LL", $event);
    exit($object == 2 && ($opcode & 0xffff) == 0 ? 0 : 1);' "$WESTON_RUNTIME/$WESTON_SOCKET" 2>/dev/null
}

# Starts runica in $WORK/demo as a Wayland client of our weston, its output in
# $WORK/runica.out and .err. Without DISPLAY it cannot fall back to X11. Returns once
# weston's window shows something of runica's.
start_runica_on_weston() {
  local exe=$1 demo=$2
  copy_demo "$demo"
  (cd "$WORK/demo" && exec env -u DISPLAY SDL_VIDEODRIVER=wayland WAYLAND_DISPLAY="$WESTON_SOCKET" \
    XDG_RUNTIME_DIR="$WESTON_RUNTIME" "$exe" >"$WORK/runica.out" 2>"$WORK/runica.err") &
  RUNICA_PID=$!
  wait_until runica_shown_or_end && ! runica_ended && return 0
  fail "runica showed nothing in weston's window: $(cat "$WORK/runica.err")"
}

# 0 once weston's window holds a pixel that is not black (an output without a client is
# black all over), or once runica has ended.
runica_shown_or_end() {
  runica_ended && return 0
  [ "$(import -window "$WINDOW" -depth 8 rgb:- 2>/dev/null | tr -d '\000' | head -c 1 | wc -c)" = 1 ]
}
