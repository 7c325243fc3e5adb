#!/usr/bin/env bash
# Installs what the browser build needs on Debian 12 and builds its C libraries with
# emscripten from Debian's own source packages, into a cache outside the work tree:
#   ${SUFIA_WEB_CACHE:-${XDG_CACHE_HOME:-$HOME/.cache}/sufia-web}/<key>/prefix
# Every step is skipped when its result is there, so a second run takes a second.
# The web preset finds the prefix through this same rule (cmake/WebDependencies.cmake).
set -euo pipefail
cd "$(dirname "$0")/.."

run=()
if [ "$(id -u)" -ne 0 ]; then
  command -v sudo >/dev/null || { echo "install-web-deps: run as root or install sudo" >&2; exit 1; }
  run=(sudo)
fi
export DEBIAN_FRONTEND=noninteractive

# Tools: the compiler, acorn for its optimiser, the browser and npm for the browser test,
# dpkg-dev for unpacking source packages, tcl for generating SQLite's single-file source.
packages=(emscripten node-acorn chromium dpkg-dev tcl cmake ninja-build
  libcli11-dev libtomlplusplus-dev nlohmann-json3-dev libglm-dev libstb-dev fonts-dejavu-core)
# node and npm may come from another origin; ask Debian for them only when they are missing.
command -v npm >/dev/null || packages+=(nodejs npm)
want=()
for p in "${packages[@]}"; do
  dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed" || want+=("$p")
done
if [ ${#want[@]} -gt 0 ]; then
  echo "install-web-deps: installing ${want[*]}"
  "${run[@]}" apt-get update -q
  "${run[@]}" apt-get install -y -q --no-install-recommends "${want[@]}"
fi

# shellcheck source=scripts/ode-recipe.sh
. scripts/ode-recipe.sh
ode_recipe_add_deb_src

# Library versions and the recipe's number make the cache key: a change of either rebuilds.
recipe=1
libs=(libsdl2 freetype libsdl2-ttf libsdl2-mixer ode sqlite3)
emver=$(emcc --version 2>/dev/null | head -1 | sed 's/.* \([0-9][0-9.]*\) .*/\1/')
key_text="em-$emver"
for l in "${libs[@]}"; do
  v=$(apt-cache showsrc "$l" 2>/dev/null | awk '/^Version:/{print $2; exit}')
  [ -n "$v" ] || { echo "install-web-deps: no source package $l" >&2; exit 1; }
  key_text+=" $l-$v"
done
key_text+=" recipe-$recipe ode-recipe-$ode_recipe_version $ode_recipe_flags"
key=$(echo "$key_text" | sha256sum | cut -c1-16)
cache_root="${SUFIA_WEB_CACHE:-${XDG_CACHE_HOME:-$HOME/.cache}/sufia-web}"
cache="$cache_root/$key"
prefix="$cache/prefix"
src="$cache/src"
mkdir -p "$prefix" "$src"
echo "$key_text" >"$cache/key.txt"
ln -sfn "$key" "$cache_root/current"
jobs=${SUFIA_WEB_JOBS:-6}

fetch() { ode_recipe_fetch "$src" "$1"; }  # fetch NAME: unpacks NAME under $src, prints its folder

# SUFIA_WEB_ONLY="ode sqlite3" builds only those (several runs may then go side by side).
done_mark() {
  [ -f "$cache/$1.done" ] && return 0
  [ -z "${SUFIA_WEB_ONLY:-}" ] && return 1
  [[ " $SUFIA_WEB_ONLY " == *" $1 "* || " $SUFIA_WEB_ONLY " == *" ${1%%-*} "* ]] && return 1
  return 0
}
mark() { touch "$cache/$1.done"; echo "install-web-deps: $1 ready"; }

cmake_lib() {  # cmake_lib NAME SOURCE_DIR OPTIONS...: configure, build, install into $prefix
  local name=$1 dir=$2; shift 2
  emcmake cmake -S "$dir" -B "$cache/build/$name" -G Ninja -DCMAKE_BUILD_TYPE=Release \
    -DCMAKE_INSTALL_PREFIX="$prefix" -DCMAKE_FIND_ROOT_PATH="$prefix" \
    -DCMAKE_PREFIX_PATH="$prefix" -DBUILD_SHARED_LIBS=OFF "$@" >"$cache/$name.log" 2>&1 \
    || { tail -30 "$cache/$name.log" >&2; exit 1; }
  cmake --build "$cache/build/$name" -j"$jobs" >>"$cache/$name.log" 2>&1 \
    || { tail -30 "$cache/$name.log" >&2; exit 1; }
  cmake --install "$cache/build/$name" >>"$cache/$name.log" 2>&1 \
    || { tail -30 "$cache/$name.log" >&2; exit 1; }
}

if ! done_mark sdl2; then
  d=$(fetch libsdl2)
  cmake_lib sdl2 "$d" -DSDL_SHARED=OFF -DSDL_STATIC=ON -DSDL_TEST=OFF
  mark sdl2
fi

if ! done_mark freetype; then
  d=$(fetch freetype)
  cmake_lib freetype "$d" -DFT_DISABLE_ZLIB=ON -DFT_DISABLE_BZIP2=ON -DFT_DISABLE_PNG=ON \
    -DFT_DISABLE_HARFBUZZ=ON -DFT_DISABLE_BROTLI=ON
  mark freetype
fi

if ! done_mark sdl2-ttf; then
  d=$(fetch libsdl2-ttf)
  cmake_lib sdl2-ttf "$d" -DSDL2TTF_VENDORED=OFF -DSDL2TTF_HARFBUZZ=OFF -DSDL2TTF_SAMPLES=OFF \
    -DSDL2_DIR="$prefix/lib/cmake/SDL2" -Dfreetype_DIR="$prefix/lib/cmake/freetype"
  mark sdl2-ttf
fi

if ! done_mark sdl2-mixer; then
  d=$(fetch libsdl2-mixer)
  # The game plays only the WAV clips it synthesises, so every decoder library is off.
  cmake_lib sdl2-mixer "$d" -DSDL2MIXER_VENDORED=OFF -DSDL2MIXER_SAMPLES=OFF \
    -DSDL2MIXER_OPUS=OFF -DSDL2MIXER_FLAC=OFF -DSDL2MIXER_MOD=OFF -DSDL2MIXER_MP3=OFF \
    -DSDL2MIXER_MIDI=OFF -DSDL2MIXER_VORBIS=OFF -DSDL2MIXER_WAVPACK=OFF -DSDL2MIXER_OGG=OFF \
    -DSDL2MIXER_CMD=OFF -DSDL2_DIR="$prefix/lib/cmake/SDL2"
  mark sdl2-mixer
fi

# ODE and libccd by the recipe the desktop shares (scripts/ode-recipe.sh).
if ! done_mark libccd; then
  # Emscripten's maths is in its C library; "m" links as a no-op.
  ode_recipe_build_libccd "$src" "$prefix" -DLIBM_LIBRARY=m
  mark libccd
fi

if ! done_mark ode; then
  rm -rf "$cache/build/ode"
  ode_recipe_build_ode "$src" "$prefix"
  mark ode
fi

if ! done_mark sqlite3; then
  d=$(fetch sqlite3)
  # The single-file form is generated on the build machine (tcl and the host compiler),
  # then compiled with emscripten.
  if [ ! -f "$d/sqlite3.c" ]; then
    mkdir -p "$cache/build/sqlite-host"
    (cd "$cache/build/sqlite-host" && "$d/configure" >/dev/null && make -j"$jobs" sqlite3.c >/dev/null) \
      || { echo "install-web-deps: generating sqlite3.c failed" >&2; exit 1; }
    cp "$cache/build/sqlite-host/sqlite3.c" "$cache/build/sqlite-host/sqlite3.h" "$d/"
  fi
  mkdir -p "$prefix/include" "$prefix/lib" "$cache/build/sqlite"
  emcc -O2 -c "$d/sqlite3.c" -o "$cache/build/sqlite/sqlite3.o" -DSQLITE_THREADSAFE=0 \
    -DSQLITE_OMIT_LOAD_EXTENSION -DSQLITE_DEFAULT_MEMSTATUS=0
  emar rcs "$prefix/lib/libsqlite3.a" "$cache/build/sqlite/sqlite3.o"
  cp "$d/sqlite3.h" "$prefix/include/"
  mark sqlite3
fi

echo "install-web-deps: libraries in $prefix"
