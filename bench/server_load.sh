#!/usr/bin/env bash
# The leaderboard server's figures (README.md): results accepted at 1,000 concurrent clients
# and rank reads on a board of 10^6 entries, on SQLite and on a PostgreSQL cluster started
# here, against the release build. Usage: bench/server_load.sh [build/release]
set -euo pipefail
build=${1:-build/release}
server=$build/sufia-server
load=$build/bench/sufia_server_load
work=$(mktemp -d /tmp/sufia-server-bench-XXXXXX)
chmod 755 "$work"  # PostgreSQL runs as nobody when this runs as root
pids=()
cleanup() {
  for p in "${pids[@]}"; do kill "$p" 2>/dev/null || true; done
  wait 2>/dev/null || true
  if [ -f "$work/pg/data/postmaster.pid" ]; then $as /usr/lib/postgresql/15/bin/pg_ctl -D "$work/pg/data" -m immediate stop >/dev/null || true; fi
  rm -rf "$work"
}
trap cleanup EXIT
as=""
if [ "$(id -u)" -eq 0 ]; then as="runuser -u nobody --"; fi

# Limits raised: every client of the bench comes from 127.0.0.1.
open=(--workers 0 --threads 1100 --db-connections 32 --queue-max 1000000000 --rate-per-address 1000000
      --burst-per-address 1000000 --rate-per-player 100000 --burst-per-player 100000
      --signups-per-address 100000 --signup-burst 100000)

run_backend() {  # name database-url port
  local name=$1 url=$2 port=$3
  echo "== $name (load average: $(cut -d" " -f1-3 /proc/loadavg))"
  "$server" --listen 127.0.0.1:$port --data-dir "$work/data-$name" --database "$url" "${open[@]}" 2>"$work/$name.log" &
  local pid=$!
  pids+=("$pid")
  for _ in $(seq 100); do curl -sf "http://127.0.0.1:$port/healthz" >/dev/null && break; sleep 0.1; done
  echo "-- accept, 1000 clients, each a play and a result then 1 s of thought"
  "$load" accept --port $port --clients 1000 --seconds 20 --think-ms 1000
  echo "-- accept, 1000 clients, as fast as answered"
  "$load" accept --port $port --clients 1000 --seconds 20
  echo "-- ranks on 10^6 entries, 100 clients"
  "$load" seed --database "$url" --entries 1000000
  "$load" ranks --port $port --clients 100 --seconds 20 --entries 1000000
  kill "$pid"
  wait "$pid" || true
}

mkdir -p "$work/data-sqlite"
run_backend sqlite "sqlite:$work/data-sqlite/sufia-server.db" 18181

mkdir -p "$work/pg"
[ -n "$as" ] && chown nobody "$work/pg"
$as /usr/lib/postgresql/15/bin/initdb -D "$work/pg/data" -U sufia -A trust -E UTF8 --locale=C >/dev/null
$as /usr/lib/postgresql/15/bin/pg_ctl -D "$work/pg/data" -l "$work/pg/log" -w \
  -o "-k $work/pg -c listen_addresses= -c max_connections=200 -c shared_buffers=512MB" start >/dev/null
run_backend postgresql "postgresql:///postgres?host=$work/pg&user=sufia" 18182
