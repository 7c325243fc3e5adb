# shellcheck shell=bash
# The one recipe for ODE and libccd, sourced by scripts/install-ode.sh (the desktop) and
# scripts/install-web-deps.sh (the page): the same Debian source packages, the same patches,
# options and flags, so both targets compute every contact and joint alike.
#
# Callers set `run` (an array: empty as root, else sudo) and provide `cmake_lib NAME DIR
# OPTIONS...` (configure, build and install into their prefix with their own compiler).

# Bump when anything below changes: both caches key on it.
ode_recipe_version=2

# Every transcendental call ODE and libccd make must reach the game's portable maths
# (runtime/physics/OdeLibm.cpp). Without these the compiler folds sin and cos of constants
# itself (at -O3 GCC unrolls the 8-step loop of ODE's cylinder-box setup and folds dCos/dSin
# of its angles, and every golden hash moves) or swaps a call for an inline sequence of its
# own. No contraction into fused multiply-adds either: a target with them would round once
# where the other rounds twice. SUFIA_ODE_UNGUARDED=1 drops the guard, only to show that the
# golden runs catch its loss (scripts/ode-guard-check.sh).
if [ "${SUFIA_ODE_UNGUARDED:-0}" = 1 ]; then
  ode_recipe_flags="-O3"
else
  ode_recipe_flags="-O3 -ffp-contract=off -fno-math-errno -fno-builtin-sin -fno-builtin-cos -fno-builtin-sincos -fno-builtin-atan2 -fno-builtin-asin -fno-builtin-acos -fno-builtin-asinf -fno-builtin-acosf"
fi

# Source packages need deb-src entries for the suites the machine already uses.
ode_recipe_add_deb_src() {
  if grep -rqs '^Types:.*deb-src\|^deb-src ' /etc/apt/sources.list /etc/apt/sources.list.d/; then
    return 0
  fi
  echo "ode-recipe: adding deb-src entries beside the deb entries"
  local tmp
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
}

ode_recipe_source_version() {  # NAME: the version of Debian's source package NAME
  apt-cache showsrc "$1" 2>/dev/null | awk '/^Version:/{print $2; exit}'
}

ode_recipe_fetch() {  # SRC NAME: unpacks Debian's source package NAME under SRC, prints its folder
  local src=$1 name=$2 dir
  dir=$(find "$src/$name" -mindepth 1 -maxdepth 1 -type d 2>/dev/null | head -1)
  if [ -z "$dir" ]; then
    rm -rf "${src:?}/$name" && mkdir -p "$src/$name"
    (cd "$src/$name" && apt-get source -q "$name" >/dev/null)
    dir=$(find "$src/$name" -mindepth 1 -maxdepth 1 -type d | head -1)
  fi
  echo "$dir"
}

# libccd as Debian builds it (its debian/rules: double precision), for ODE's colliders.
# Extra options (the page's maths library) follow.
ode_recipe_build_libccd() {  # SRC PREFIX EXTRA...
  local src=$1 prefix=$2 d
  shift 2
  d=$(ode_recipe_fetch "$src" libccd)
  cmake_lib libccd "$d" -DCCD_DOUBLE:BOOL=True -DBUILD_DOCUMENTATION=OFF -DBUILD_TESTING=OFF \
    "-DCMAKE_C_FLAGS=$ode_recipe_flags" "$@"
}

# ODE as Debian builds it for the desktop (its debian/rules: --enable-double-precision
# --enable-libccd --with-libccd=system): double precision, every libccd collider but
# box-cylinder (coin on coin needs one: without it coins pass through each other), against
# the libccd above, not ODE's in-tree copy. No threading interface: the game steps on one
# thread. Release: no asserts (ODE defines dNODEBUG).
ode_recipe_build_ode() {  # SRC PREFIX EXTRA...
  local src=$1 prefix=$2 d
  shift 2
  d=$(ode_recipe_fetch "$src" ode)
  # ODE's configure step knows only desktop systems and turns on x86 timer assembly from
  # the build machine (its timer functions, which the game never calls): the browser gets
  # the plain Linux-like branch, and no target gets PENTIUM.
  sed -i 's/^\(\s*\)set(PENTIUM ON)/\1# sufia: no x86 timer assembly/' "$d/CMakeLists.txt"
  sed -i 's/#error "Need some help identifying the platform!"/#define ODE_PLATFORM_LINUX \/\/ sufia/' \
    "$d/config.h.cmake.in"
  # Its system-libccd branch names its own target in lower case, libccd's as ccd::ccd
  # (libccd 2.1 exports plain `ccd`, which brings the include folder) and leaves out ODE's
  # own ccdcustom headers, which its autotools build (Debian's) adds in both branches.
  sed -i -e 's/target_compile_definitions(ode PRIVATE -DdLIBCCD_ENABLED -DdLIBCCD_SYSTEM)/target_compile_definitions(ODE PRIVATE -DdLIBCCD_ENABLED -DdLIBCCD_SYSTEM)/' \
    -e 's|target_link_libraries(ODE ccd::ccd)$|target_link_libraries(ODE ccd)\ntarget_include_directories(ODE PRIVATE ${CMAKE_CURRENT_SOURCE_DIR}/libccd/src/custom)|' \
    "$d/CMakeLists.txt"
  cmake_lib ode "$d" -DODE_WITH_DEMOS=OFF -DODE_WITH_TESTS=OFF -DODE_DOUBLE_PRECISION=ON \
    -DODE_NO_THREADING_INTF=ON -DODE_NO_BUILTIN_THREADING_IMPL=ON -DODE_WITH_LIBCCD=ON \
    -DODE_WITH_LIBCCD_SYSTEM=ON -DODE_WITH_LIBCCD_BOX_CYL=OFF -Dccd_DIR="$prefix/lib/ccd" \
    "-DCMAKE_C_FLAGS=$ode_recipe_flags" "-DCMAKE_CXX_FLAGS=$ode_recipe_flags" "$@"
}
