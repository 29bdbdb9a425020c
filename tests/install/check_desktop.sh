#!/usr/bin/env bash
# SPDX-License-Identifier: MIT
# The desktop start as cmake --install puts it in place: the desktop entry passes
# desktop-file-validate with no error or warning, the AppStream metainfo passes
# appstreamcli validate, and the launcher the entry runs, from an empty home, prepares
# ~/Runica and starts runica there, which a SIGTERM then ends with exit code 255. The entry
# opens pictures (%f, their MIME types) and goes on with the last font (an action); the
# launcher takes a picture named relative to the folder it was started in.
# A validator that is not installed fails the test, or skips it (exit 77) where it may be
# missing (tests/support/missing_client.sh).
set -euo pipefail
build=$1
source "$(dirname "$(realpath "$0")")/../support/clients.bash"
need_client desktop-file-validate desktop-file-utils
need_client appstreamcli appstream
prefix=$(mktemp -d)
runica_pid=
cleanup() {
  [ -n "$runica_pid" ] && kill -KILL "$runica_pid" 2>/dev/null
  rm -rf "$prefix"
}
trap cleanup EXIT
cmake --install "$build" --prefix "$prefix" >/dev/null
fail() { echo "FAILED: $*"; exit 1; }

entry=$(ls "$prefix"/share/applications/*.desktop)
[ "$(echo "$entry" | wc -l)" = 1 ] || fail "more than one desktop entry: $entry"
id=$(basename "$entry" .desktop)
report=$(desktop-file-validate "$entry" 2>&1) || fail "desktop-file-validate: $report"
if grep -E 'error:|warning:' <<<"$report"; then fail "desktop-file-validate found faults"; fi
grep -qx 'Exec=runica-launch %f' "$entry" || fail "the entry does not run runica-launch %f: $(grep Exec "$entry")"
# Its MIME types: tests/picture_formats_test.cpp holds the entry to the table of picture formats.
grep -qx 'Actions=last-font;' "$entry" && grep -qx 'Name=Go on with the last font' "$entry" &&
  grep -qx 'Exec=runica-launch --last' "$entry" || fail "the entry has no action going on with the last font"

metainfo="$prefix/share/metainfo/$id.metainfo.xml"
[ -f "$metainfo" ] || fail "no metainfo named after the desktop entry ($id.metainfo.xml)"
report=$(appstreamcli validate --no-net "$metainfo" 2>&1) || fail "appstreamcli validate: $report"
grep -q "<id>$id</id>" "$metainfo" || fail "the metainfo's id is not $id"
grep -q "<launchable type=\"desktop-id\">$id.desktop</launchable>" "$metainfo" || fail "the metainfo launches no $id.desktop"

# The launcher from an empty home, on SDL's off-screen video driver.
home="$prefix/empty home"
mkdir "$home"
HOME="$home" SDL_VIDEODRIVER=dummy SDL_AUDIODRIVER=dummy "$prefix/bin/runica-launch" \
  >"$prefix/launch.out" 2>"$prefix/launch.err" &
runica_pid=$!
folder="$home/Runica"
deadline=$((SECONDS + 60))   # a loaded machine may take long; a passing start does not wait
while [ "$SECONDS" -lt "$deadline" ]; do
  [ "$(readlink "/proc/$runica_pid/cwd" 2>/dev/null)" = "$folder" ] && break
  kill -0 "$runica_pid" 2>/dev/null || fail "the launcher ended: $(cat "$prefix/launch.err")"
  sleep 0.1
done
[ "$(readlink "/proc/$runica_pid/cwd")" = "$folder" ] || fail "runica does not run in $folder"
tr '\0' ' ' <"/proc/$runica_pid/cmdline" | grep -q -- 'bin/runica --show-errors' ||
  fail "the launcher started $(tr '\0' ' ' <"/proc/$runica_pid/cmdline")"
for f in SMALL.FON PALLETTE.COL SAMPLE.CEL; do
  cmp -s "$folder/$f" "$prefix/share/runica/$f" || fail "$f was not put in $folder"
done
sleep 0.5
kill -TERM "$runica_pid"
rc=0
wait "$runica_pid" || rc=$?
runica_pid=
[ "$rc" = 255 ] || fail "SIGTERM ended runica with $rc: $(cat "$prefix/launch.err")"
! grep -q 'Runtime error' "$prefix/launch.err" || fail "$(cat "$prefix/launch.err")"

# Its options go to runica, which reads a font path relative to ~/Runica.
printf 'mine' >"$folder/MINE"
rc=0
out=$(HOME="$home" "$prefix/bin/runica-launch" --font MINE --size 10x10 2>&1) || rc=$?
[ "$rc" = 2 ] && [[ $out == *"runica: MINE: 4 bytes"* ]] || fail "runica-launch --font MINE gave $rc: $out"
[ "$(cat "$folder/MINE")" = mine ] || fail "a second launch changed the folder"
# A picture named relative to where the launcher starts: converted into ~/Runica.
mkdir "$prefix/pictures"
"$prefix/bin/runica-convert" view "$folder/SAMPLE.CEL" "$prefix/pictures/my letters.png" >/dev/null
(cd "$prefix/pictures" && HOME="$home" SDL_VIDEODRIVER=dummy SDL_AUDIODRIVER=dummy \
  exec "$prefix/bin/runica-launch" "my letters.png" >"$prefix/launch.out" 2>"$prefix/launch.err") &
runica_pid=$!
for _ in $(seq 100); do
  [ -f "$folder/MYLETTER.COL" ] && break
  kill -0 "$runica_pid" 2>/dev/null || fail "the launcher with a picture ended: $(cat "$prefix/launch.err")"
  sleep 0.1
done
cmp -s "$folder/MYLETTER.CEL" "$folder/SAMPLE.CEL" || fail "my letters.png did not become MYLETTER.CEL in $folder"
kill -TERM "$runica_pid"
wait "$runica_pid" || true
runica_pid=
echo "desktop: ok"
