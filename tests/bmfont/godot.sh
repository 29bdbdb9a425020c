#!/usr/bin/env bash
# SPDX-License-Identifier: MIT
# tests/bmfont/godot.sh — Godot 3 (headless) reads a BMFont of runica-convert's: SAMPLE.CEL's
# grid grabbed as a font and written as OUT.fnt, loaded by godot/check_fnt.gd, whose log
# must hold no error or warning but the lines about the locale.
#   godot.sh RUNICA-CONVERT DEMO-DIR
set -euo pipefail
convert=$1 demo=$2
here=$(dirname "$(realpath "$0")")
source "$here/../support/clients.bash"
need_client godot3-server godot3-server
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
# Godot keeps its user data under the home folder.
export HOME="$work/home" XDG_DATA_HOME="$work/home/.local/share" XDG_CONFIG_HOME="$work/home/.config"
mkdir -p "$HOME" "$work/project"
cp "$here/godot/check_fnt.gd" "$work/project/"

"$convert" grab "$demo/SAMPLE.CEL" --cell 10x10 --origin 5,65 --gap 10,10 "$work/FONT" >/dev/null
for spacing in 0 1; do
  "$convert" font "$work/FONT" --size 10x10 "$work/sample.fnt" --spacing "$spacing" >/dev/null
  count=$(sed -n 's/^chars count=//p' "$work/sample.fnt")
  status=0
  (cd "$work/project" && FNT="$work/sample.fnt" ATLAS="$work/sample_0.png" W=10 H=10 ADVANCE=$((10 + spacing)) COUNT="$count" \
    timeout 60 godot3-server --no-window -s check_fnt.gd >"$work/log" 2>&1) || status=$?
  cat "$work/log"
  [ "$status" = 0 ] || { echo "FAILED: Godot with --spacing $spacing exited with $status" >&2; exit 1; }
  # An ERROR line is followed by its "At:" line; those about the locale are the system's.
  if awk '/ERROR: .*locale/ { skip = 1; next } skip && /^ *At: / { skip = 0; next } { skip = 0 } /ERROR|WARNING/' \
    "$work/log" | grep -q .; then
    echo "FAILED: Godot's log holds errors" >&2
    exit 1
  fi
  grep -q "Godot read $count characters of 10x10" "$work/log" || { echo "FAILED: no result line" >&2; exit 1; }
done

# A proportional font grabbed straight from a sheet of Terminus 10x20 (ascent 16), where the
# console font is there.
terminus=/usr/share/consolefonts/Uni2-Terminus20x10.psf.gz
if [ -f "$terminus" ]; then
  python3 "$here/../fonts/psf_tool.py" sheet "$terminus" "$work/t.ppm" --chars "$(printf '%s' {A..Z} {a..z} 0123456789)"
  /usr/bin/convert "$work/t.ppm" "PNG24:$work/t.png"
  "$convert" grab "$work/t.png" --cell 10x20 "$work/prop.fnt" --chars "$(printf '%s' {A..Z} {a..z} 0123456789)" \
    --proportional >/dev/null
  count=$(sed -n 's/^chars count=//p' "$work/prop.fnt")
  (cd "$work/project" && FNT="$work/prop.fnt" ATLAS="$work/prop_0.png" W=any H=20 ADVANCE=any ASCENT=16 \
    COUNT="$count" timeout 20 godot3-server --no-window -s check_fnt.gd >"$work/log" 2>&1) ||
    { cat "$work/log"; echo "FAILED: Godot with a proportional font" >&2; exit 1; }
  grep -q "Godot read $count characters" "$work/log" || { cat "$work/log"; echo "FAILED: no result line" >&2; exit 1; }
fi
