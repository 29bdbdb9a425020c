#!/usr/bin/env bash
# SPDX-License-Identifier: MIT
# Makes the manual's pictures: runs docs/shots/*.script through runica-script in a copy of
# the demo folder and keeps each shot's PNG in docs/.
set -euo pipefail
build=${1:-build}
root=$(cd "$(dirname "$0")/.." && pwd)
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
for script in "$root"/docs/shots/*.script; do
  rm -rf "$work/run" "$work/out"
  mkdir -p "$work/run" "$work/out"
  cp "$root/$build/demo/"* "$work/run/"
  (cd "$work/run" && "$root/$build/runica-script" "$script" --shots "$work/out" >/dev/null 2>&1) || true
  for png in "$work/out"/*.png; do
    cp "$png" "$root/docs/$(basename "$png")"
    echo "docs/$(basename "$png")"
  done
done
