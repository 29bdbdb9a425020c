#!/usr/bin/env bash
# SPDX-License-Identifier: MIT
# The file browser in the real window, worked from the keyboard: the cursor keys move the
# highlighted row, Enter enters a folder and picks a file, D asks before it erases, Esc
# asks before it leaves. The folder holds SUB (PIC.CEL, X.CEL) and SAMPLE.CEL.
# Usage: window_browser.sh RUNICA DEMO_FOLDER
set -u
RUNICA=$(realpath "$1")
DEMO=$(realpath "$2")
. "$(dirname "$0")/xvfb_common.bash"
need_tools Xvfb xdotool import od perl gzip

start_xvfb
mkdir -p "$WORK/demo/SUB"
cp "$DEMO"/* "$WORK/demo/"
PSF=/usr/share/consolefonts/default8x16.psf.gz
[ -r "$PSF" ] || client_missing "$PSF is not there" console-data
pictures realfont-cel "$PSF" "$WORK/demo/SUB/PIC.CEL" || fail "cannot draw the picture"
printf 'not a picture' >"$WORK/demo/SUB/X.CEL"
start_runica "$RUNICA" "$DEMO"
find_picture
expect_colours "$WAIT" "the box at its start place" "45 50 $BLUE"

# A list row r is screen row r + 2. Column 20 is blank: its background shows the
# highlight. Column 16 holds "<" of "<DIR>" or the archive flag "A" of a file: dot 1 of
# line 7 is lit in both, in the row's colour (white when highlighted).
highlighted() { echo "20 $(($1 + 2)) 0 0 $TEXT_GREEN"; }
plain() { echo "20 $(($1 + 2)) 0 0 $BLACK"; }
row_colour() { echo "16 $(($1 + 2)) 7 1 $2"; }

choose 20 13
expect_text "$WAIT" "the drive prompt" "1 1 2 0 $GREY"
press Return
# ".", "..", SUB, SAMPLE.CEL
expect_text "$WAIT" "the list of the current folder" "1 1 0 0 $TEXT_BLUE" "1 25 0 0 $TEXT_BLUE" \
  "$(highlighted 1)" "$(plain 2)" "$(row_colour 1 "$TEXT_WHITE")" "$(row_colour 2 "$RED")" \
  "$(row_colour 3 "$RED")" "$(row_colour 4 "$TEXT_YELLOW")" "$(row_colour 5 "$BLACK")" "30 3 0 0 $BLACK"

press Down Down
expect_text "$WAIT" "Down twice" "$(highlighted 3)" "$(plain 1)" "$(row_colour 1 "$RED")" "$(row_colour 3 "$TEXT_WHITE")"
press Up
expect_text "$WAIT" "Up" "$(highlighted 2)" "$(plain 3)"
press Down Return
# In SUB: ".", "..", PIC.CEL, X.CEL, and the path SUB\ on the path line.
expect_text "$WAIT" "the list of SUB" "$(highlighted 1)" "$(row_colour 3 "$TEXT_YELLOW")" "$(row_colour 4 "$TEXT_YELLOW")" \
  "$(row_colour 5 "$BLACK")" "30 3 0 0 $TEXT_BLUE" "33 3 0 0 $TEXT_BLUE" "34 3 0 0 $BLACK"

# D on X.CEL: the question in the colour of the last row drawn (the highlighted one).
press Down Down Down
expect_text "$WAIT" "the cursor on X.CEL" "$(highlighted 4)"
press d
expect_text "$WAIT" "the delete question" "31 9 0 0 $TEXT_GREEN" "31 10 0 0 $TEXT_GREEN"
# N, then Up: the cursor moving up shows that N was read; X.CEL is still there and still
# listed. Down brings the cursor back to it.
press n Up
expect_text "$WAIT" "Up after D then N" "$(highlighted 3)" "$(plain 4)"
[ -e "$WORK/demo/SUB/X.CEL" ] || fail "D then N erased X.CEL"
expect_text "$WAIT" "the list after D then N" "$(row_colour 3 "$TEXT_WHITE")" "$(row_colour 4 "$TEXT_YELLOW")" \
  "$(row_colour 5 "$BLACK")" "30 3 0 0 $TEXT_BLUE"
press Down
expect_text "$WAIT" "the cursor back on X.CEL" "$(highlighted 4)"
press d y
x_cel_gone() { [ ! -e "$WORK/demo/SUB/X.CEL" ]; }
wait_until x_cel_gone || fail "D then Y did not erase X.CEL"
# The cursor stays on row 4, now the end marker: no row is drawn there.
expect_text "$WAIT" "the list after the erase" "$(row_colour 3 "$TEXT_YELLOW")" "$(row_colour 4 "$BLACK")" "$(plain 4)"

# Esc, then N: the whole screen is drawn again and browsing goes on.
press Escape
expect_text "$WAIT" "the quit question" "31 11 5 1 $TEXT_MAGENTA"
press n
expect_text "$WAIT" "the screen drawn again" "31 11 5 1 $BLACK" "31 9 0 0 $BLACK" "$(row_colour 3 "$TEXT_YELLOW")"

# One Down brings the cursor back to the last entry; Enter takes SUB\PIC.CEL.
press Down
expect_text "$WAIT" "the cursor on PIC.CEL" "$(highlighted 3)"
press Return
expect_bar
UNLIT=$(pictures rgb "$DEMO/PALLETTE.COL" 1)
expect_colours "$WAIT" "SUB\\PIC.CEL" "5 50 $UNLIT" "0 199 $UNLIT"
leave_bar

# Esc, then Y: the browser returns nothing, and the picture stays.
choose 20 13
expect_text "$WAIT" "the drive prompt" "1 1 2 0 $GREY"
press Return
expect_text "$WAIT" "the browser" "$(highlighted 1)"
press Escape
expect_text "$WAIT" "the quit question" "31 11 5 1 $TEXT_MAGENTA"
press y
expect_bar
expect_colours "$WAIT" "the picture kept" "5 50 $UNLIT" "0 199 $UNLIT"

quit_program
echo "PASSED"
