#!/usr/bin/env bash
# SPDX-License-Identifier: MIT
# Installs the Debian packages Runica needs, when any is missing: through apt-get as root,
# or through sudo where it is available. Otherwise it prints the one apt-get line to run
# and stops.
#
#   scripts/install-deps.sh           what building and running the programs need
#   scripts/install-deps.sh --tests   that, and what only the tests, the benchmarks, the
#                                     fuzz targets and the README's pictures need (the
#                                     web page's packages among them)
#   scripts/install-deps.sh --web     that, and what the web page needs (make web)
#   scripts/install-deps.sh --list    prints the packages of the list instead, one a line,
#                                     installed or not (with --tests, both lists)
#
# Installs wait up to ten minutes for another one to let go of the package database.
set -euo pipefail

# Building and running runica, runica-script and runica-convert. One package a line.
run_packages=(
  cmake
  make
  ninja-build           # the builds' generator: less overhead than Makefiles
  g++
  lld                   # the linker of the native builds, several times faster than ld
  pkg-config
  libsdl2-dev
  libx11-dev            # the window's exact UTF-8 title (_NET_WM_NAME)
  libxext-dev           # the window surface of our own: a shared image (MIT-SHM)
  libwayland-dev        # the window surface of our own on Wayland: shared-memory buffers
  zlib1g-dev
  libpng-dev
  libjpeg62-turbo-dev
  libgif-dev
  libimagequant-dev
  libwoff-dev           # runica-convert's WOFF2 fonts
  console-data          # the VGA font of the text screen
)
# Only for make test, make bench, make soak and make docs. One package a line.
test_packages=(
  binutils              # nm and c++filt: the layer check reads each layer's archive
  libgtest-dev
  libsdl2-image-dev     # the tests read PNGs back with a library other than the writer's
  libgmock-dev
  libbenchmark-dev
  libxtst-dev           # the benchmark's latency probe: XTEST events from outside
  kbd                   # psfxtable reads the PSF fonts runica-convert writes
  xfonts-utils          # bdftopcf takes the BDF fonts
  xvfb                  # the real-window tests: an X server, its clients, a window manager
  xauth
  xdotool
  x11-utils
  imagemagick
  fonts-dejavu-core     # the TrueType font ImageMagick draws grab's font sheet from
  console-setup-linux   # the VGA and Terminus console fonts the font tests draw sheets from
  openbox
  weston                # the real window on Wayland: a compositor shown in an Xvfb window
  clang                 # the fuzz targets
  libclang-rt-dev
  time                  # GNU time: the benchmarks' CPU and peak memory of the tools
  python3-pil           # the TrueType font's clients: FreeType through Pillow,
  python3-fonttools     # fontTools and ttx,
  fonttools
  fontconfig            # fc-scan,
  python3-fontforge     # FontForge's validation,
  chromium              # and a web browser loading it through @font-face;
  opentype-sanitizer    # ots-sanitize, the checks browsers make of a TrueType or WOFF2 font
  python3-brotli        # fontTools reading WOFF2
  libfreetype-dev       # the TrueType writer's unit test renders with FreeType
  love                  # the BMFont's clients: LÖVE under Xvfb,
  godot3-server         # and Godot headless
  desktop-file-utils    # the validators of the installed desktop entry
  appstream             # and of the AppStream metainfo
)
# The npm registry's BMFont parsers run on Node: a node already installed (from any source)
# is used with its own npm; without one, Debian's.
if ! command -v node >/dev/null 2>&1; then
  test_packages+=(nodejs npm)
fi

# The web page (make web, make serve): Debian's emscripten, and what fetches and unpacks
# the sources of the C libraries it builds for the page. One package a line.
web_packages=(
  emscripten
  dpkg-dev              # apt-get source unpacks with dpkg-source
  console-data          # the text screen's font, put into the page
)
# The web tests: headless Chromium through the DevTools protocol.
test_packages+=(
  "${web_packages[@]}"
  python3-websocket
)

usage() {
  echo "usage: $0 [--tests] [--web] [--list]" >&2
  exit 2
}

packages=("${run_packages[@]}")
list=false
for arg in "$@"; do
  case "$arg" in
    --tests) packages+=("${test_packages[@]}") ;;
    --web) packages+=("${web_packages[@]}") ;;
    --list) list=true ;;
    *) usage ;;
  esac
done
if $list; then
  printf '%s\n' "${packages[@]}"
  exit 0
fi

missing=()
for p in "${packages[@]}"; do
  if ! dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed"; then
    missing+=("$p")
  fi
done
[ ${#missing[@]} -eq 0 ] && exit 0

apt=(apt-get -o DPkg::Lock::Timeout=600)
line="${apt[*]} install -y --no-install-recommends ${missing[*]}"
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
"${as_root[@]}" "${apt[@]}" update -qq
# console-data asks about keymaps unless told not to.
echo "console-data console-data/keymap/policy select Don't touch keymap" | "${as_root[@]}" debconf-set-selections 2>/dev/null || true
"${as_root[@]}" "${apt[@]}" install -y -qq --no-install-recommends "${missing[@]}"
