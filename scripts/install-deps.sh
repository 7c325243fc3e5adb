#!/usr/bin/env bash
# Installs what building and testing sufia needs on Debian 12, skipping what is there, then
# builds ODE from Debian's source package (scripts/install-ode.sh; skipped when cached).
# Runs apt-get as root, or through sudo for a normal user.
set -euo pipefail
cd "$(dirname "$0")/.."

packages=(
  g++ cmake ninja-build pkg-config
  libsqlite3-dev libcli11-dev libtomlplusplus-dev nlohmann-json3-dev
  libgtest-dev libgmock-dev libbenchmark-dev
  dpkg-dev libcurl4-openssl-dev libcpp-httplib-dev
  libsdl2-dev libsdl2-mixer-dev libsdl2-ttf-dev libepoxy-dev libglm-dev libstb-dev
  fonts-dejavu-core xvfb
  clang libclang-rt-14-dev clang-format-14
  python3 python3-matplotlib
  libcpp-httplib-dev libpqxx-dev libssl-dev postgresql-15 util-linux
  nginx openssl
  iproute2 nftables vde2 curl
)

missing=()
for p in "${packages[@]}"; do
  dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed" || missing+=("$p")
done
if [ ${#missing[@]} -eq 0 ]; then
  echo "install-deps: everything needed is installed"
  exec scripts/install-ode.sh
fi

echo "install-deps: installing ${missing[*]}"
run=()
if [ "$(id -u)" -ne 0 ]; then
  command -v sudo >/dev/null || { echo "install-deps: run as root or install sudo" >&2; exit 1; }
  run=(sudo)
fi
export DEBIAN_FRONTEND=noninteractive
# The packages' daemons are not started (nginx's default site would take port 80 and fail
# the install where that is in use): the server's tests run their own nginx and PostgreSQL.
# A policy-rc.d already there (a container's) is left as it is.
policy=/usr/sbin/policy-rc.d
own_policy=""
if [ ! -e "$policy" ]; then
  printf '#!/bin/sh\nexit 101\n' | "${run[@]}" tee "$policy" >/dev/null
  "${run[@]}" chmod 755 "$policy"
  own_policy=yes
fi
drop_policy() { if [ -n "$own_policy" ]; then "${run[@]}" rm -f "$policy"; fi; }
trap drop_policy EXIT
"${run[@]}" apt-get update -q
"${run[@]}" apt-get install -y -q --no-install-recommends "${missing[@]}"
# Nor at the next boot, under systemd.
if [ -d /run/systemd/system ] && printf '%s\n' "${missing[@]}" | grep -qx nginx; then
  "${run[@]}" systemctl disable nginx >/dev/null 2>&1 || true
fi
scripts/install-ode.sh
