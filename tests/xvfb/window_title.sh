#!/usr/bin/env bash
# SPDX-License-Identifier: MIT
# The window's title under a window manager (Openbox): _NET_WM_NAME holds the exact UTF-8
# title, WM_NAME an ASCII one, and `xdotool search --name '^Runica'` finds the window; its
# WM_CLASS is the desktop entry's StartupWMClass. Once a font is saved (or started with),
# the title names it, with " *" while glyphs are unsaved.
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

# The title names the font once one is saved, and marks it while glyphs are unsaved; a
# glyph stored before any SAVE leaves the start title as it was.
titles() { xprop -id "$WINDOW" _NET_WM_NAME WM_NAME; }
expect_title() {
  local exact=$1 ascii=$2 what=$3
  wait_until eval 'titles | grep -qxF "_NET_WM_NAME(UTF8_STRING) = \"$exact\""' ||
    fail "$what: the title is not \"$exact\": $(titles)"
  titles | grep -qxF "WM_NAME(STRING) = \"$ascii\"" || fail "$what: WM_NAME is not \"$ascii\": $(titles)"
}
find_picture
capture 24 104 A
expect_title "Runica — click the top strip for the menu" "Runica - click the top strip for the menu" \
  "a glyph stored before any SAVE"
save_as MYFONT
leave_bar
expect_title "Runica — MYFONT" "Runica - MYFONT" "after SAVE"
capture 44 104 B
expect_title "Runica — MYFONT *" "Runica - MYFONT *" "a glyph stored since the SAVE"
click_at 100 3
expect_bar
quit_program

# Started with a font, the title names it at once, by its file's name (which WM_NAME, in
# ASCII, shows with a "?" a byte outside it).
cp "$WORK/demo/MYFONT" "$WORK/demo/Wörter.fnt"
printf '#!/bin/sh\nexec "%s" --font wörter.fnt --size 10x10\n' "$RUNICA" >"$WORK/runica-font"
chmod +x "$WORK/runica-font"
start_runica "$WORK/runica-font" "$DEMO"
expect_title "Runica — Wörter.fnt" "Runica - W??rter.fnt" "started with --font"
press alt+F4
wait_runica 10
[ "$RUNICA_RC" = 255 ] || fail "closing the window gave exit code $RUNICA_RC"
echo "PASSED"
