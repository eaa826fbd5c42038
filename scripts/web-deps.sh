#!/usr/bin/env bash
# Builds the libraries of the web build with Emscripten, from Debian's own
# source packages (apt-get source): SDL2, FreeType, SDL2_ttf, SDL2_image and
# SQLite, plus the header-only CLI11 and nlohmann-json copied from their
# Debian -dev packages, and stb_vorbis (the game's Ogg decoder) from libstb-dev.
# The result is a prefix with include/, lib/ and lib/cmake/ that the "web"
# preset searches.
#
# It is built once into a cache folder and reused while the Emscripten version,
# the source package versions and this script stay the same; the folder is
# printed on the last line. SDL2's configure alone takes minutes under emcc.
#
#   scripts/web-deps.sh            build if needed, print the prefix
#   scripts/web-deps.sh --print    print the prefix it would use; exit 1 if not built
#
# KEOBURST_WEB_CACHE overrides the cache folder
# (default: $XDG_CACHE_HOME/keoburst-web, else ~/.cache/keoburst-web).
# Needs: scripts/bootstrap.sh --web (emscripten, dpkg-dev, tcl, deb-src lists).
set -euo pipefail

here=$(cd "$(dirname "$0")" && pwd)
# Debian's emcc finds its acorn through NODE_PATH when it optimises.
export NODE_PATH=/usr/share/nodejs${NODE_PATH:+:$NODE_PATH}

sources=(libsdl2 freetype libsdl2-ttf libsdl2-image sqlite3)

for tool in emcc emcmake apt-get dpkg-source tclsh; do
  command -v "$tool" >/dev/null 2>&1 || {
    echo "web-deps: $tool is missing: run scripts/bootstrap.sh --web first" >&2
    exit 1
  }
done

# The key names everything the result depends on.
versions=$(apt-cache showsrc "${sources[@]}" 2>/dev/null | awk '/^Package:/{p=$2} /^Version:/{print p"="$2}' | sort -u)
if [[ -z $versions ]]; then
  echo "web-deps: no source package lists: run scripts/bootstrap.sh --web (it adds deb-src and updates)" >&2
  exit 1
fi
emcc_version=$(emcc --version 2>/dev/null | head -1)
key=$( { echo "$emcc_version"; echo "$versions"; cat "$0"; } | sha256sum | cut -c1-16)
cache=${KEOBURST_WEB_CACHE:-${XDG_CACHE_HOME:-$HOME/.cache}/keoburst-web}
root=$cache/$key
prefix=$root/prefix

if [[ ${1:-} == --print ]]; then
  echo "$prefix"
  [[ -f $root/complete ]]
  exit
fi
if [[ -f $root/complete ]]; then
  echo "$prefix"
  exit 0
fi

jobs=${JOBS:-$(nproc)}
work=$root/work
rm -rf "$root"
mkdir -p "$work" "$prefix"
log=$root/build.log
echo "web-deps: building into $root (log: $log)" >&2
start=$(date +%s)

step() { echo "web-deps: $* ($(( $(date +%s) - start )) s)" >&2; }

# apt-get source unpacks next to its downloads and applies Debian's patches.
# The newest version listed is taken, the one the key names.
fetch() {
  (cd "$work" && apt-get source -qq "$1" >>"$log" 2>&1) || {
    echo "web-deps: apt-get source $1 failed (see $log)" >&2
    exit 1
  }
}

# A CMake project of Emscripten's, static, optimised for size (a phone
# downloads the code before the first frame) unless build_type says
# otherwise, installed into the prefix.
cmake_build() {
  local name=$1 dir=$2 type=${build_type:-MinSizeRel}
  shift 2
  step "$name"
  emcmake cmake -S "$dir" -B "$work/build-$name" -G Ninja \
    -DCMAKE_BUILD_TYPE="$type" -DCMAKE_INSTALL_PREFIX="$prefix" \
    -DCMAKE_FIND_ROOT_PATH="$prefix" -DCMAKE_PREFIX_PATH="$prefix" \
    -DBUILD_SHARED_LIBS=OFF "$@" >>"$log" 2>&1 || { echo "web-deps: $name configure failed (see $log)" >&2; exit 1; }
  cmake --build "$work/build-$name" -j "$jobs" >>"$log" 2>&1 || { echo "web-deps: $name build failed (see $log)" >&2; exit 1; }
  cmake --install "$work/build-$name" >>"$log" 2>&1 || { echo "web-deps: $name install failed (see $log)" >&2; exit 1; }
}

srcdir() { find "$work" -maxdepth 1 -type d -name "$1-[0-9]*" | head -1; }

step "apt-get source ${sources[*]}"
for s in "${sources[@]}"; do fetch "$s"; done

cmake_build sdl2 "$(srcdir libsdl2)" -DSDL_SHARED=OFF -DSDL_STATIC=ON -DSDL_TEST=OFF

# FreeType with the modules a TrueType font takes (the driver, its tables,
# the autohinter, the renderers): the game draws DejaVu Sans and nothing
# else, and every other font format's code would only be downloaded.
cat >"$(srcdir freetype)/include/freetype/config/ftmodule.h" <<'MODULES'
FT_USE_MODULE( FT_Module_Class, autofit_module_class )
FT_USE_MODULE( FT_Driver_ClassRec, tt_driver_class )
FT_USE_MODULE( FT_Module_Class, sfnt_module_class )
FT_USE_MODULE( FT_Renderer_Class, ft_smooth_renderer_class )
FT_USE_MODULE( FT_Renderer_Class, ft_raster1_renderer_class )
MODULES
cmake_build freetype "$(srcdir freetype)" \
  -DFT_DISABLE_ZLIB=ON -DFT_DISABLE_BZIP2=ON -DFT_DISABLE_PNG=ON \
  -DFT_DISABLE_HARFBUZZ=ON -DFT_DISABLE_BROTLI=ON

cmake_build sdl2_ttf "$(srcdir libsdl2-ttf)" \
  -DSDL2TTF_VENDORED=OFF -DSDL2TTF_HARFBUZZ=OFF -DSDL2TTF_SAMPLES=OFF

# Pictures: SVG (nanosvg), PNG and JPEG (stb_image), BMP and GIF, and PNG
# output (miniz), all inside SDL2_image itself: the game's pictures and the
# formats its HTTP client decodes. Optimised for speed: compiled for size,
# nanosvg takes twice as long over the first frame's full-screen pictures.
build_type=Release cmake_build sdl2_image "$(srcdir libsdl2-image)" \
  -DSDL2IMAGE_VENDORED=OFF -DSDL2IMAGE_SAMPLES=OFF -DSDL2IMAGE_DEPS_SHARED=OFF \
  -DSDL2IMAGE_BACKEND_STB=ON -DSDL2IMAGE_PNG=ON -DSDL2IMAGE_SVG=ON -DSDL2IMAGE_JPG=ON \
  -DSDL2IMAGE_BMP=ON -DSDL2IMAGE_GIF=ON -DSDL2IMAGE_AVIF=OFF \
  -DSDL2IMAGE_JXL=OFF -DSDL2IMAGE_LBM=OFF -DSDL2IMAGE_PCX=OFF -DSDL2IMAGE_PNM=OFF \
  -DSDL2IMAGE_QOI=OFF -DSDL2IMAGE_TGA=OFF -DSDL2IMAGE_TIF=OFF -DSDL2IMAGE_WEBP=OFF \
  -DSDL2IMAGE_XCF=OFF -DSDL2IMAGE_XPM=OFF -DSDL2IMAGE_XV=OFF

# SQLite's source tree makes its one-file amalgamation with the host's tclsh;
# that file is then compiled for the browser. One thread, no extensions.
step sqlite3
sqlite_src=$(srcdir sqlite3)
mkdir -p "$work/build-sqlite3"
(
  cd "$work/build-sqlite3"
  "$sqlite_src/configure" --disable-tcl >>"$log" 2>&1
  make -j "$jobs" sqlite3.c >>"$log" 2>&1
  emcc -Os -c sqlite3.c -o sqlite3.o \
    -DSQLITE_THREADSAFE=0 -DSQLITE_OMIT_LOAD_EXTENSION -DSQLITE_DEFAULT_MEMSTATUS=0 \
    -DSQLITE_OMIT_DEPRECATED -DSQLITE_DQS=0 >>"$log" 2>&1
  emar rcs libsqlite3.a sqlite3.o
  install -D -m 644 libsqlite3.a "$prefix/lib/libsqlite3.a"
  install -D -m 644 sqlite3.h "$prefix/include/sqlite3.h"
  install -D -m 644 "$sqlite_src/src/sqlite3ext.h" "$prefix/include/sqlite3ext.h" 2>/dev/null ||
    install -D -m 644 sqlite3ext.h "$prefix/include/sqlite3ext.h"
) || { echo "web-deps: sqlite3 failed (see $log)" >&2; exit 1; }

# Header-only libraries: the headers of the installed -dev packages.
step "headers"
for d in /usr/include/nlohmann /usr/include/CLI /usr/include/stb/stb_vorbis.h; do
  [[ -e $d ]] || { echo "web-deps: $d is missing: run scripts/bootstrap.sh" >&2; exit 1; }
  cp -r "$d" "$prefix/include/"
done

rm -rf "$work"
touch "$root/complete"
# Builds for other keys (an older script or toolchain) are not used again.
find "$cache" -mindepth 1 -maxdepth 1 -type d ! -name "$key" -exec rm -rf {} +
step "done"
echo "$prefix"
