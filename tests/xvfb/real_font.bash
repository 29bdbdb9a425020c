# SPDX-License-Identifier: MIT
# tests/xvfb/real_font.bash — a real font as ground truth in the real window: the 8x16 VGA
# font drawn into a picture (pictures.pl realfont-cel), opened through the menu and the
# browser, the box set to 8x16 from the keyboard, characters grabbed with the pointer and
# typed keys, SAVE, QUIT, and every byte of the font file compared with the font's bits.
# Each capture costs the program's own tone and pause (1.7 s), so the characters from " "
# to "Z" are shared out among the five window_real_font_*.sh tests, which run side by side.
# Sourced by them; not a test itself.

PSF=/usr/share/consolefonts/default8x16.psf.gz

# Grabs the characters with codes FIRST..LAST and checks the whole font file.
real_font_run() {
  local first=$1 last=$2
  need_tools Xvfb xdotool import od perl gzip
  [ -r "$PSF" ] || client_missing "$PSF is not there" console-data
  start_xvfb
  mkdir -p "$WORK/demo"
  cp "$DEMO"/* "$WORK/demo/"
  pictures realfont-cel "$PSF" "$WORK/demo/REAL.CEL" || fail "cannot draw the picture"
  start_runica "$RUNICA" "$DEMO"
  find_picture
  expect_colours "$WAIT" "the box at its start place" "45 50 $BLUE"

  # ".", "..", REAL.CEL, SAMPLE.CEL
  load_cel 2
  local unlit
  unlit=$(pictures rgb "$DEMO/PALLETTE.COL" 1)
  expect_colours "$WAIT" "REAL.CEL" "5 50 $unlit" "0 199 $unlit"
  leave_bar

  # 10x10 to 8x16: "~" twice narrows the box, Tab six times makes it taller.
  point_at 100 100
  type_text "~~"
  press Tab Tab Tab Tab Tab Tab
  expect_colours "$WAIT" "the box at 8x16" "109 110 $BLUE" "105 117 $BLUE" "105 118 $unlit" "110 110 $unlit"

  local code x y codes=()
  while read -r code x y; do
    [ "$code" -ge "$first" ] && [ "$code" -le "$last" ] || continue
    capture "$x" "$y" "$(printf "\\$(printf '%03o' "$code")")"
    codes+=("$code")
  done < <(pictures spots)

  save_as REAL.FNT
  quit_program
  pictures check-realfont "$PSF" "$WORK/demo/REAL.FNT" "${codes[@]}" || fail "REAL.FNT does not hold the font's bits"
  echo "PASSED: ${#codes[@]} characters"
}
