#!/usr/bin/env bash
# SPDX-License-Identifier: MIT
# tests/fonts/psf.sh — a 16x16 code page 437 sheet drawn from a Debian console font, grabbed
# with --code-page 437 straight to .psf: every position holds the console font's glyph and
# one of its characters for that position (psf_tool.py), position 32 is blank, and kbd's
# psfxtable reads the Unicode table (cell 176 is U+2591). And the console font imported as a
# Runica font file and taken out again as a PSF holds its glyphs for space to "]".
#   psf.sh RUNICA-CONVERT
set -euo pipefail
convert=$1
here=$(dirname "$(realpath "$0")")
fail() {
  echo "FAILED: $*" >&2
  exit 1
}
missing() {
  [ -n "${CI:-}" ] && fail "$1 is not installed (scripts/install-deps.sh --tests)"
  echo "SKIPPED: $1 is not installed"
  exit 77
}
for tool in psfxtable /usr/bin/convert python3; do command -v "$tool" >/dev/null 2>&1 || missing "$tool"; done
console=/usr/share/consolefonts/default8x16.psf.gz
[ -f "$console" ] || missing "$console (console-data)"
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT

python3 "$here/psf_tool.py" sheet "$console" "$work/cp437.ppm" --positions --ink C0C0C0 --paper 000080
/usr/bin/convert "$work/cp437.ppm" "PNG24:$work/cp437.png"
"$convert" grab "$work/cp437.png" --cell 8x16 --code-page 437 "$work/term.psf" >"$work/out.txt" ||
  fail "grab: $(cat "$work/out.txt")"
grep -q "a PSF2 console font of 256 positions" "$work/out.txt" || fail "$(cat "$work/out.txt")"
python3 "$here/psf_tool.py" same-positions "$console" "$work/term.psf" ||
  fail "the PSF's positions are not the console font's"
psfxtable -i "$work/term.psf" -ot "$work/table.txt" || fail "psfxtable cannot read the PSF"
grep -q "^0x0b0	U+2591$" "$work/table.txt" || fail "psfxtable: position 176 is not U+2591"
grep -q "^0x001	U+263a$" "$work/table.txt" || fail "psfxtable: position 1 is not U+263A"
"$convert" import "$console" "$work/VGA.FNT" --ink 15 >/dev/null || fail "import of $console"
"$convert" font "$work/VGA.FNT" --size 8x16 "$work/back.psf" >/dev/null
python3 "$here/psf_tool.py" same-characters "$console" "$work/back.psf" ||
  fail "the imported font's glyphs are not the console font's"
echo "the console font's 255 positions and their characters came back from the sheet, and through import"
