#!/usr/bin/env bash
# SPDX-License-Identifier: MIT
# The window's title under a window manager (Openbox): _NET_WM_NAME holds the exact UTF-8
# title, WM_NAME an ASCII one, and `xdotool search --name '^Runica'` finds the window; its
# WM_CLASS is the desktop entry's StartupWMClass.
# Usage: window_title.sh RUNICA DEMO_FOLDER
set -u
RUNICA=$(realpath "$1")
DEMO=$(realpath "$2")
. "$(dirname "$0")/xvfb_common.bash"
need_tools Xvfb xdotool openbox xprop

start_xvfb
start_wm
start_runica "$RUNICA" "$DEMO"

props=$(xprop -id "$WINDOW" _NET_WM_NAME WM_NAME)
grep -qxF '_NET_WM_NAME(UTF8_STRING) = "Runica — click the top strip for the menu"' <<<"$props" ||
  fail "no exact _NET_WM_NAME: $props"
grep -qxF 'WM_NAME(STRING) = "Runica - click the top strip for the menu"' <<<"$props" ||
  fail "WM_NAME is not the ASCII title: $props"
[ "$(xdotool search --name '^Runica' | head -n 1)" = "$WINDOW" ] || fail "xdotool search --name '^Runica' missed the window"
# WM_CLASS is the desktop entry's StartupWMClass, so a dock puts the window under its entry.
class=$(sed -n 's/^StartupWMClass=//p' "$(dirname "$0")/../../data/io.github.runica.Runica.desktop")
wm_class=$(xprop -id "$WINDOW" WM_CLASS)
[ -n "$class" ] && [ "$wm_class" = "WM_CLASS(STRING) = \"$class\", \"$class\"" ] ||
  fail "WM_CLASS is not the entry's StartupWMClass (${class:-none}): $wm_class"
press alt+F4
wait_runica 10
[ "$RUNICA_RC" = 255 ] || fail "closing the window gave exit code $RUNICA_RC"
echo "PASSED"
