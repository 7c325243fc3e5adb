#!/usr/bin/env bash
# Builds the desktop's ODE and libccd from Debian's source packages with the recipe the page
# shares (scripts/ode-recipe.sh): static, into a cache outside the work tree,
#   ${SUFIA_ODE_CACHE:-${XDG_CACHE_HOME:-$HOME/.cache}/sufia-ode}/<key>/prefix
# where <key> comes from the compiler's, the packages' and the recipe's versions and flags,
# and `current` points at the newest. Skipped when that prefix is built; CMake finds it by
# the same rule (cmake/Ode.cmake). Needs dpkg-dev, cmake, ninja and g++ (install-deps.sh).
set -euo pipefail
cd "$(dirname "$0")/.."
run=()
if [ "$(id -u)" -ne 0 ]; then
  command -v sudo >/dev/null || { echo "install-ode: run as root or install sudo" >&2; exit 1; }
  run=(sudo)
fi
# shellcheck source=scripts/ode-recipe.sh
. scripts/ode-recipe.sh

cc=${CC:-cc}
cxx=${CXX:-c++}
compiler=$("$cxx" --version | head -1)
key_for() {  # the key text, from versions apt-cache knows
  local t="$compiler" l v
  for l in libccd ode; do
    v=$(ode_recipe_source_version "$l")
    [ -n "$v" ] || return 1
    t+=" $l-$v"
  done
  echo "$t recipe-$ode_recipe_version flags: $ode_recipe_flags"
}
key_text=$(key_for) || { ode_recipe_add_deb_src; key_text=$(key_for) || { echo "install-ode: no source package for ode or libccd" >&2; exit 1; }; }
key=$(echo "$key_text" | sha256sum | cut -c1-16)
cache_root="${SUFIA_ODE_CACHE:-${XDG_CACHE_HOME:-$HOME/.cache}/sufia-ode}"
cache="$cache_root/$key"
prefix="$cache/prefix"
src="$cache/src"
# An unguarded build (scripts/ode-guard-check.sh) never becomes `current`.
link_current() { [ "${SUFIA_ODE_UNGUARDED:-0}" = 1 ] || ln -sfn "$key" "$cache_root/current"; }
if [ -f "$cache/ode.done" ]; then
  link_current
  echo "install-ode: ODE ready in $prefix"
  exit 0
fi
echo "install-ode: building ODE and libccd into $prefix"
mkdir -p "$prefix" "$src"
echo "$key_text" >"$cache/key.txt"
jobs=${SUFIA_ODE_JOBS:-6}

cmake_lib() {  # NAME SOURCE_DIR OPTIONS...: configure, build, install into $prefix
  local name=$1 dir=$2; shift 2
  rm -rf "$cache/build/$name"
  { cmake -S "$dir" -B "$cache/build/$name" -G Ninja -DCMAKE_BUILD_TYPE=Release \
      -DCMAKE_C_COMPILER="$cc" -DCMAKE_CXX_COMPILER="$cxx" -DCMAKE_POSITION_INDEPENDENT_CODE=ON \
      -DCMAKE_INSTALL_PREFIX="$prefix" -DCMAKE_PREFIX_PATH="$prefix" -DCMAKE_INSTALL_LIBDIR=lib \
      -DBUILD_SHARED_LIBS=OFF "$@" &&
    cmake --build "$cache/build/$name" -j"$jobs" &&
    cmake --install "$cache/build/$name"; } >"$cache/$name.log" 2>&1 \
    || { tail -30 "$cache/$name.log" >&2; exit 1; }
}

ode_recipe_build_libccd "$src" "$prefix"
ode_recipe_build_ode "$src" "$prefix"
touch "$cache/ode.done"
link_current
echo "install-ode: ODE ready in $prefix"
