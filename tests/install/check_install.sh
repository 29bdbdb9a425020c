#!/usr/bin/env bash
# SPDX-License-Identifier: MIT
# cmake --install into a scratch prefix: the programs, the data files, the desktop entry,
# the icon and the manual pages land in place, and runica-prepare makes a folder Runica can
# start in (and leaves files already there alone).
set -euo pipefail
build=$1
prefix=$(mktemp -d)
trap 'rm -rf "$prefix"' EXIT
cmake --install "$build" --prefix "$prefix" >/dev/null
for f in bin/runica bin/runica-script bin/runica-prepare bin/runica-launch bin/runica-convert \
         share/runica/SMALL.FON share/runica/PALLETTE.COL share/runica/SAMPLE.CEL \
         share/applications/io.github.runica.Runica.desktop share/metainfo/io.github.runica.Runica.metainfo.xml \
         share/icons/hicolor/scalable/apps/runica.svg share/doc/runica/README.md share/doc/runica/LICENSE \
         share/man/man1/runica.1 share/man/man1/runica-script.1 share/man/man1/runica-convert.1 \
         share/man/man1/runica-prepare.1 share/man/man1/runica-launch.1; do
  [ -e "$prefix/$f" ] || { echo "missing after install: $f"; exit 1; }
done
[ "$(stat -c %s "$prefix/share/runica/SMALL.FON")" = 1550 ] || { echo "SMALL.FON is not 1550 bytes"; exit 1; }
help=$("$prefix/bin/runica-convert" --help) && [[ $help == *"runica-convert picture"* ]] ||
  { echo "installed runica-convert --help failed"; exit 1; }

folder="$prefix/home/Runica"
mkdir -p "$prefix/home"
printf 'mine' > "$prefix/keep"
mkdir -p "$folder" && cp "$prefix/keep" "$folder/SAMPLE.CEL"
out=$(HOME="$prefix/home" "$prefix/bin/runica-prepare")
[ "$out" = "$folder" ] || { echo "runica-prepare printed '$out'"; exit 1; }
cmp -s "$folder/SMALL.FON" "$prefix/share/runica/SMALL.FON" || { echo "SMALL.FON not copied"; exit 1; }
cmp -s "$folder/PALLETTE.COL" "$prefix/share/runica/PALLETTE.COL" || { echo "PALLETTE.COL not copied"; exit 1; }
[ "$(cat "$folder/SAMPLE.CEL")" = mine ] || { echo "runica-prepare overwrote a file"; exit 1; }

# The installed program starts in that folder: a script that quits at once.
cat > "$prefix/quit.script" <<'SCRIPT'
move 220 3
click
click
move 220 19
click
SCRIPT
(cd "$folder" && "$prefix/bin/runica-script" "$prefix/quit.script" >/dev/null) || { echo "installed runica-script did not quit with 0"; exit 1; }
# Every file the installed README links to is installed beside it.
doc="$prefix/share/doc/runica"
links=$(grep -o '](\([^)#]*\))' "$doc/README.md" | sed 's/^](//; s/)$//' | grep -v '^[a-z]*://' | sort -u)
[ -n "$links" ] || { echo "the installed README links to nothing"; exit 1; }
for link in $links; do
  [ -f "$doc/$link" ] || { echo "the installed README links to $link, which is not installed"; exit 1; }
done
echo "install: ok"
