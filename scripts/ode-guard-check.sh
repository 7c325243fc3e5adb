#!/usr/bin/env bash
# Shows that the golden runs guard the ODE build: ODE built by the shared recipe but without
# its guard (plain -O3, the compiler's own sin and cos, scripts/ode-recipe.sh) is linked into
# a release build of the game (build/ode-unguarded), whose golden runs must then fail.
# Exit 0 when at least one golden run moved (the guard matters and the tests catch its loss),
# 1 when all still pass. A one-off measurement, not part of CI (it builds ODE and the game).
set -euo pipefail
root="$(cd "$(dirname "$0")/.." && pwd)"
cd "$root"
prefix=$(SUFIA_ODE_UNGUARDED=1 scripts/install-ode.sh | sed -n 's/^install-ode: ODE ready in //p')
[ -f "$prefix/lib/libode.a" ] || { echo "ode-guard-check: no unguarded ODE built" >&2; exit 2; }
build="$root/build/ode-unguarded"
cmake --preset release -B "$build" -DSUFIA_ODE_PREFIX="$prefix" -DSUFIA_BUILD_BENCH=OFF >/dev/null
cmake --build "$build" -j"${SUFIA_ODE_JOBS:-6}" --target sufia >/dev/null
if ctest --test-dir "$build" -R '^golden\.' --output-on-failure -j3; then
  echo "ode-guard-check: the golden runs pass without the guard: they would not catch its loss" >&2
  exit 1
fi
echo "ode-guard-check: without the guard the golden runs fail, as they must"
