#!/usr/bin/env bash
# SPDX-License-Identifier: MIT
# Builds the C libraries the web page needs (zlib, libpng, libjpeg-turbo, giflib,
# libimagequant, and brotli's encoder with woff2's for the page's WOFF2 export) with emscripten from their Debian source packages, into DIR/prefix.
# Debian's emscripten has no ports to offer (its cache is frozen), so the page brings its
# own. The sources are fetched once with `apt-get source` through a sources list, package
# lists, cache and lock of DIR's own, so the system's apt setup is never touched, and kept
# in DIR/sources; a library already built is not built again.
#
#   scripts/web-libs.sh DIR [JOBS]
set -euo pipefail

dir=$(realpath -m "${1:?usage: $0 DIR [JOBS]}")
root=$(cd "$(dirname "$0")/.." && pwd)
jobs=${2:-$(nproc)}
apt_dir=$dir/apt
sources=$dir/sources
prefix=$dir/prefix
mkdir -p "$apt_dir/sources.list.d" "$apt_dir/lists/partial" "$apt_dir/cache/archives/partial" "$sources" "$prefix"

# Source package names, which are not the binary packages' (libpng-dev comes from libpng1.6).
packages=(zlib libpng1.6 libjpeg-turbo giflib libimagequant brotli woff2)

apt=(apt-get -q
  -o Dir::Etc::SourceList=/dev/null
  -o Dir::Etc::SourceParts="$apt_dir/sources.list.d"
  -o Dir::State::Lists="$apt_dir/lists"
  -o Dir::Cache="$apt_dir/cache"
  -o Debug::NoLocking=1)
[ "$(id -u)" -eq 0 ] && apt+=(-o APT::Sandbox::User=root)

# The system's mirror and release, from its own sources (deb822 or one-line form).
mirror=
suite=
if [ -r /etc/apt/sources.list.d/debian.sources ]; then
  mirror=$(awk '/^URIs:/ {print $2; exit}' /etc/apt/sources.list.d/debian.sources)
  suite=$(awk '/^Suites:/ {print $2; exit}' /etc/apt/sources.list.d/debian.sources)
fi
if [ -z "$mirror" ] && [ -r /etc/apt/sources.list ]; then
  read -r mirror suite < <(awk '$1 == "deb" && $2 !~ /^\[/ {print $2, $3; exit}' /etc/apt/sources.list) || true
fi
mirror=${mirror:-http://deb.debian.org/debian}
suite=${suite:-$(. /etc/os-release && echo "${VERSION_CODENAME:-bookworm}")}

fetched() { compgen -G "$sources/$1-*/" >/dev/null; }
need_fetch=()
for p in "${packages[@]}"; do fetched "$p" || need_fetch+=("$p"); done
if [ ${#need_fetch[@]} -gt 0 ]; then
  cat > "$apt_dir/sources.list.d/debian-src.sources" <<EOF
Types: deb-src
URIs: $mirror
Suites: $suite
Components: main
Signed-By: /usr/share/keyrings/debian-archive-keyring.gpg
EOF
  echo "web-libs: fetching the sources of ${need_fetch[*]} from $mirror $suite"
  "${apt[@]}" update >/dev/null
  (cd "$sources" && "${apt[@]}" source "${need_fetch[@]}" >/dev/null)
  rm -f "$sources"/*.dsc "$sources"/*.tar.* "$sources"/*.diff.gz
fi
src() { compgen -G "$sources/$1-*/" | head -1; }

export CFLAGS="-O2"
# Debian's emscripten finds its JavaScript modules (acorn) only there when the node on PATH
# is not Debian's own.
export NODE_PATH=/usr/share/nodejs${NODE_PATH:+:$NODE_PATH}
stamp() { echo "$prefix/.built-$1"; }
built() { [ -f "$(stamp "$1")" ]; }
mkdir -p "$dir/logs"
log=/dev/null
run() { "$@" >>"$log" 2>&1 || { echo "web-libs: failed: $* (see $log)" >&2; tail -20 "$log" >&2; exit 1; }; }
# compile COMMAND...: runs COMMAND in the background, at most JOBS at a time; compiled waits
# for the last of them and fails if any did.
compiling=()
compile() {
  if [ ${#compiling[@]} -ge "$jobs" ]; then
    wait "${compiling[0]}" || exit 1
    compiling=("${compiling[@]:1}")
  fi
  run "$@" &
  compiling+=($!)
}
compiled() {
  local pid
  for pid in "${compiling[@]}"; do wait "$pid" || exit 1; done
  compiling=()
}

cmake_lib() {  # NAME SOURCE TARGET [CMAKE OPTIONS...]: builds only TARGET
  local name=$1 source=$2 target=$3
  shift 3
  run emcmake cmake -S "$source" -B "$dir/work/$name" -DCMAKE_BUILD_TYPE=Release -DCMAKE_INSTALL_PREFIX="$prefix" \
    -DCMAKE_PREFIX_PATH="$prefix" -DCMAKE_FIND_ROOT_PATH="$prefix" "$@"
  run cmake --build "$dir/work/$name" -j "$jobs" --target "$target"
}

# A library whose own build brings more than the page needs (tools, shared libraries, a
# configure step): its C files compiled straight into a static library.
c_lib() {  # NAME SOURCE "HEADERS" FILES...
  local name=$1 source=$2 headers=$3
  shift 3
  local objs=() c
  mkdir -p "$dir/work/$name"
  for c in "$@"; do
    mkdir -p "$(dirname "$dir/work/$name/$c.o")"
    compile emcc $CFLAGS -I"$prefix/include" -c "$source/$c.c" -o "$dir/work/$name/$c.o"
    objs+=("$dir/work/$name/$c.o")
  done
  compiled
  rm -f "$prefix/lib/lib$name.a"
  run emar rcs "$prefix/lib/lib$name.a" "${objs[@]}"
  for c in $headers; do cp "$source/$c" "$prefix/include/"; done
}

zlib() {
  # (zlib's CMakeLists.txt renames zconf.h inside the source folder, and wants a Windows
  # resource the Debian source leaves out.)
  CFLAGS="$CFLAGS -DHAVE_UNISTD_H -DHAVE_STDARG_H" c_lib z "$(src zlib)" "zlib.h zconf.h" adler32 compress crc32 \
    deflate gzclose gzlib gzread gzwrite infback inffast inflate inftrees trees uncompr zutil
}
libpng() {
  local p
  p=$(src libpng1.6)
  cmake_lib libpng "$p" png_static -DPNG_SHARED=OFF -DPNG_TESTS=OFF -DPNG_EXECUTABLES=OFF \
    -DZLIB_LIBRARY="$prefix/lib/libz.a" -DZLIB_INCLUDE_DIR="$prefix/include" -DM_LIBRARY=
  cp "$dir/work/libpng/libpng16.a" "$prefix/lib/libpng.a"
  cp "$p/png.h" "$p/pngconf.h" "$dir/work/libpng/pnglibconf.h" "$prefix/include/"
}
libjpeg() {
  # (CMake's type-size check reads the sizes out of the compiled test, which fails on a
  # .wasm: they are wasm32's, given.)
  local j
  j=$(src libjpeg-turbo)
  cmake_lib libjpeg "$j" jpeg-static -DENABLE_SHARED=OFF -DWITH_SIMD=OFF -DWITH_TURBOJPEG=OFF \
    -DWITH_JAVA=OFF -DHAVE_SIZE_T=TRUE -DSIZE_T=4 -DHAVE_UNSIGNED_LONG=TRUE -DUNSIGNED_LONG=4
  cp "$dir/work/libjpeg/libjpeg.a" "$prefix/lib/"
  cp "$j/jpeglib.h" "$j/jerror.h" "$j/jmorecfg.h" "$dir/work/libjpeg/jconfig.h" "$prefix/include/"
}
giflib() {
  c_lib gif "$(src giflib)" gif_lib.h dgif_lib egif_lib gifalloc gif_err gif_font gif_hash openbsd-reallocarray
}
# Only the encoders: the page writes WOFF2, never reads it.
brotli() {
  local b
  b=$(src brotli)
  CFLAGS="$CFLAGS -I$b/c/include" c_lib brotlienc "$b/c" "" common/constants common/context common/dictionary \
    common/platform common/transform enc/backward_references enc/backward_references_hq enc/bit_cost \
    enc/block_splitter enc/brotli_bit_stream enc/cluster enc/command enc/compress_fragment \
    enc/compress_fragment_two_pass enc/dictionary_hash enc/encode enc/encoder_dict enc/entropy_encode \
    enc/fast_log enc/histogram enc/literal_cost enc/memory enc/metablock enc/static_dict enc/utf8_util
  mkdir -p "$prefix/include/brotli"
  cp "$b"/c/include/brotli/*.h "$prefix/include/brotli/"
}
woff2() {
  local w c objs=()
  w=$(src woff2)
  mkdir -p "$dir/work/woff2" "$prefix/include/woff2"
  for c in font glyph normalize table_tags transform woff2_enc woff2_common variable_length; do
    compile em++ -O2 -std=c++11 -I"$w/include" -I"$prefix/include" -c "$w/src/$c.cc" -o "$dir/work/woff2/$c.o"
    objs+=("$dir/work/woff2/$c.o")
  done
  compiled
  rm -f "$prefix/lib/libwoff2enc.a"
  run emar rcs "$prefix/lib/libwoff2enc.a" "${objs[@]}"
  cp "$w"/include/woff2/*.h "$prefix/include/woff2/"
}
imagequant() {
  # As its configure builds it (-O3), and its palette sorted stably, as glibc's qsort sorts
  # it (platform/web/stable_qsort.c): a picture of more than 256 colours is reduced to the
  # very palette runica-convert gives it.
  CFLAGS="-O3 -std=c99 -DNDEBUG -fno-math-errno -funroll-loops -Dqsort=runica_stable_qsort" c_lib imagequant "$(src libimagequant)" libimagequant.h \
    libimagequant blur kmeans mediancut mempool nearest pam
  run emcc -O2 -c "$root/platform/web/stable_qsort.c" -o "$dir/work/imagequant/stable_qsort.o"
  run emar rs "$prefix/lib/libimagequant.a" "$dir/work/imagequant/stable_qsort.o"
}

# One library, logged to logs/NAME.log, and marked built.
build() {
  built "$1" && return 0
  echo "web-libs: $1"
  log=$dir/logs/$1.log
  : > "$log"
  "$1"
  touch "$(stamp "$1")"
}

mkdir -p "$prefix/lib" "$prefix/include"
# All side by side, since their configure steps run on one core each: libpng after zlib,
# which it needs, and woff2 after brotli.
pids=()
for chain in "zlib libpng" "brotli woff2" libjpeg giflib imagequant; do
  (for lib in $chain; do build "$lib"; done) &
  pids+=($!)
done
failed=0
for pid in "${pids[@]}"; do wait "$pid" || failed=1; done
exit $failed
