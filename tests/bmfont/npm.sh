#!/usr/bin/env bash
# SPDX-License-Identifier: MIT
# tests/bmfont/npm.sh — the npm registry's BMFont parsers (installed by the build with
# `npm ci` from package-lock.json beside this file) read back both flavours of a BMFont of
# runica-convert's: SAMPLE.CEL's grid grabbed as a font (read_back.js), run by the node the
# build found (whose npm installed the parsers).
#   npm.sh RUNICA-CONVERT DEMO-DIR NODE_MODULES NODE
set -euo pipefail
convert=$1 demo=$2 modules=$3 node=${4:-}
here=$(dirname "$(realpath "$0")")
source "$here/../support/clients.bash"
[ -x "$node" ] || client_missing "node is not installed (or was not when the build was configured)" nodejs
[ -d "$modules/parse-bmfont-ascii" ] && [ -d "$modules/parse-bmfont-xml" ] ||
  client_missing "the parsers are not installed in $modules (the build runs npm ci with node's npm)" npm
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT

"$convert" grab "$demo/SAMPLE.CEL" --cell 10x10 --origin 5,65 --gap 10,10 "$work/FONT" >/dev/null
for spacing in 0 1; do
  "$convert" font "$work/FONT" --size 10x10 "$work/text.fnt" --spacing "$spacing" >/dev/null
  "$convert" font "$work/FONT" --size 10x10 "$work/xml.fnt" --spacing "$spacing" --format xml >/dev/null
  timeout 60 "$node" "$here/read_back.js" "$modules" "$work/text.fnt" "$work/xml.fnt" 10 10 $((10 + spacing))
done

# A proportional font grabbed straight from a sheet of Terminus 10x20 (ascent 16), where the
# console font is there.
terminus=/usr/share/consolefonts/Uni2-Terminus20x10.psf.gz
if [ -f "$terminus" ]; then
  chars=$(printf '%s' {A..Z} {a..z} 0123456789)
  python3 "$here/../fonts/psf_tool.py" sheet "$terminus" "$work/t.ppm" --chars "$chars"
  /usr/bin/convert "$work/t.ppm" "PNG24:$work/t.png"
  "$convert" grab "$work/t.png" --cell 10x20 "$work/text.fnt" --chars "$chars" --proportional >/dev/null
  "$convert" grab "$work/t.png" --cell 10x20 "$work/xml.fnt" --chars "$chars" --proportional --format xml >/dev/null
  timeout 20 node "$here/read_back.js" "$modules" "$work/text.fnt" "$work/xml.fnt" any 20 any 16
fi
