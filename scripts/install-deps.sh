#!/usr/bin/env bash
# SPDX-License-Identifier: MIT
# Installs the Debian packages that building, running and testing Runica need, when any is
# missing: through apt-get as root, or through sudo where it is available. Otherwise it
# prints the one apt-get line to run and stops.
set -euo pipefail

packages=(
  cmake make g++ pkg-config
  libsdl2-dev libsdl2-image-dev zlib1g-dev
  libimagequant-dev kbd xfonts-utils
  libgtest-dev libgmock-dev libbenchmark-dev libxtst-dev
  console-data
  xvfb xauth xdotool x11-utils imagemagick openbox
  clang libclang-rt-dev
)

missing=()
for p in "${packages[@]}"; do
  if ! dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed"; then
    missing+=("$p")
  fi
done
[ ${#missing[@]} -eq 0 ] && exit 0

line="apt-get install -y --no-install-recommends ${missing[*]}"
if [ "$(id -u)" -eq 0 ]; then
  as_root=()
elif command -v sudo >/dev/null 2>&1 && sudo -n true 2>/dev/null; then
  as_root=(sudo)
else
  echo "Runica needs these Debian packages: ${missing[*]}" >&2
  echo "Install them with:  sudo $line" >&2
  exit 1
fi

echo "Installing: ${missing[*]}"
export DEBIAN_FRONTEND=noninteractive
"${as_root[@]}" apt-get update -qq
# console-data asks about keymaps unless told not to.
echo "console-data console-data/keymap/policy select Don't touch keymap" | "${as_root[@]}" debconf-set-selections 2>/dev/null || true
"${as_root[@]}" apt-get install -y -qq --no-install-recommends "${missing[@]}"
