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

# Source packages need deb-src entries for the suites the machine already uses.
if ! grep -rqs '^Types:.*deb-src\|^deb-src ' /etc/apt/sources.list /etc/apt/sources.list.d/; then
  echo "install-web-deps: adding deb-src entries beside the deb entries"
  tmp=$(mktemp)
  for f in /etc/apt/sources.list.d/debian.sources; do
    [ -f "$f" ] && sed 's/^Types: deb$/Types: deb-src/' "$f" >>"$tmp"
  done
  if [ -f /etc/apt/sources.list ]; then
    grep -E '^deb [^[]*debian' /etc/apt/sources.list | sed 's/^deb /deb-src /' >>"$tmp" || true
  fi
  "${run[@]}" cp "$tmp" /etc/apt/sources.list.d/sufia-deb-src.sources
  if ! grep -q '^Types:' "$tmp"; then
    "${run[@]}" mv /etc/apt/sources.list.d/sufia-deb-src.sources /etc/apt/sources.list.d/sufia-deb-src.list
  fi
  rm -f "$tmp"
  "${run[@]}" apt-get update -q
fi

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
key_text+=" recipe-$recipe"
key=$(echo "$key_text" | sha256sum | cut -c1-16)
cache_root="${SUFIA_WEB_CACHE:-${XDG_CACHE_HOME:-$HOME/.cache}/sufia-web}"
cache="$cache_root/$key"
prefix="$cache/prefix"
src="$cache/src"
mkdir -p "$prefix" "$src"
echo "$key_text" >"$cache/key.txt"
ln -sfn "$key" "$cache_root/current"
jobs=${SUFIA_WEB_JOBS:-6}

fetch() {  # fetch NAME: unpacks Debian's source package NAME under $src, prints its folder
  local name=$1
  local dir
  dir=$(find "$src/$name" -mindepth 1 -maxdepth 1 -type d 2>/dev/null | head -1)
  if [ -z "$dir" ]; then
    rm -rf "$src/$name" && mkdir -p "$src/$name"
    (cd "$src/$name" && apt-get source -q "$name" >/dev/null)
    dir=$(find "$src/$name" -mindepth 1 -maxdepth 1 -type d | head -1)
  fi
  echo "$dir"
}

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

# libccd as Debian builds it (its debian/rules: double precision), for ODE's colliders.
if ! done_mark libccd; then
  d=$(fetch libccd)
  # Emscripten's maths is in its C library; "m" links as a no-op.
  cmake_lib libccd "$d" -DCCD_DOUBLE:BOOL=True -DBUILD_DOCUMENTATION=OFF -DBUILD_TESTING=OFF -DLIBM_LIBRARY=m
  mark libccd
fi

# ODE as Debian builds it for the desktop (its debian/rules: --enable-double-precision
# --enable-libccd --with-libccd=system): double precision, every libccd collider but
# box-cylinder (coin on coin needs one: without it coins pass through each other), against
# the libccd above, not ODE's in-tree copy, so collisions compute the same on both targets.
# No built-in maths: the compiler would work out sin and cos of constants itself (as the
# desktop's compiler did not), where they must go to the game's portable ones
# (runtime/physics/OdeLibm.cpp) as on the desktop.
if ! done_mark ode-ccd-nobuiltin; then
  d=$(fetch ode)
  # ODE's configure step knows only desktop systems and turns on x86 timer assembly from
  # the build machine; the browser gets the plain Linux-like branch and no PENTIUM.
  sed -i 's/^\(\s*\)set(PENTIUM ON)/\1# sufia-web: no x86 timer assembly in the browser/' "$d/CMakeLists.txt"
  sed -i 's/#error "Need some help identifying the platform!"/#define ODE_PLATFORM_LINUX \/\/ sufia-web/' \
    "$d/config.h.cmake.in"
  # Its system-libccd branch names its own target in lower case, libccd's as ccd::ccd
  # (libccd 2.1 exports plain `ccd`, which brings the include folder) and leaves out ODE's
  # own ccdcustom headers, which its autotools build (Debian's) adds in both branches.
  sed -i -e 's/target_compile_definitions(ode PRIVATE -DdLIBCCD_ENABLED -DdLIBCCD_SYSTEM)/target_compile_definitions(ODE PRIVATE -DdLIBCCD_ENABLED -DdLIBCCD_SYSTEM)/' \
    -e 's|target_link_libraries(ODE ccd::ccd)|target_link_libraries(ODE ccd)\ntarget_include_directories(ODE PRIVATE ${CMAKE_CURRENT_SOURCE_DIR}/libccd/src/custom)|' \
    "$d/CMakeLists.txt"
  rm -rf "$cache/build/ode"
  cmake_lib ode "$d" -DODE_WITH_DEMOS=OFF -DODE_WITH_TESTS=OFF -DODE_DOUBLE_PRECISION=ON \
    -DODE_NO_THREADING_INTF=ON -DODE_NO_BUILTIN_THREADING_IMPL=ON -DODE_WITH_LIBCCD=ON \
    -DODE_WITH_LIBCCD_SYSTEM=ON -DODE_WITH_LIBCCD_BOX_CYL=OFF -Dccd_DIR="$prefix/lib/ccd" \
    -DCMAKE_C_FLAGS=-fno-builtin -DCMAKE_CXX_FLAGS=-fno-builtin
  mark ode-ccd-nobuiltin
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
