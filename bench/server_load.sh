#!/usr/bin/env bash
# The leaderboard server's figures (README.md): results accepted at 1,000 concurrent clients
# and rank reads on a board of 10^6 entries, on SQLite and on a PostgreSQL cluster started
# here, against the release build. Usage: bench/server_load.sh [build/release] [OTHER_SERVER]
# With OTHER_SERVER (a sufia-server binary, e.g. a copy of the build before a change), each
# measurement runs on it too, in the same run, each server on a database of its own.
set -euo pipefail
build=${1:-build/release}
other=${2:-}
load=$build/bench/sufia_server_load
seconds=${SECONDS_PER_RUN:-10}
work=$(mktemp -d /tmp/sufia-server-bench-XXXXXX)
chmod 755 "$work"  # PostgreSQL runs as nobody when this runs as root
pids=()
as=""
if [ "$(id -u)" -eq 0 ]; then as="runuser -u nobody --"; fi
pgbin=/usr/lib/postgresql/15/bin
cleanup() {
  for p in "${pids[@]}"; do kill "$p" 2>/dev/null || true; done
  wait 2>/dev/null || true
  if [ -f "$work/pg/data/postmaster.pid" ]; then $as $pgbin/pg_ctl -D "$work/pg/data" -m immediate stop >/dev/null || true; fi
  rm -rf "$work"
}
trap cleanup EXIT

# Limits raised: every client of the bench comes from 127.0.0.1.
open=(--workers 0 --db-connections 32 --queue-max 1000000000 --rate-per-address 1000000
      --burst-per-address 1000000 --rate-per-player 100000 --burst-per-player 100000
      --signups-per-address 100000 --signup-burst 100000)

servers=("this:$build/sufia-server")
# The server before the epoll connections needed a thread per open connection.
[ -n "$other" ] && servers=("other:$other" "${servers[@]}")

cpu_seconds() { awk '{printf "%.1f", ($14 + $15) / 100}' "/proc/$1/stat"; }

start_server() {  # binary url port log extra...
  local bin=$1 url=$2 port=$3 log=$4
  shift 4
  "$bin" --listen 127.0.0.1:$port --data-dir "$work/data" --database "$url" "${open[@]}" "$@" 2>"$log" &
  server_pid=$!
  pids+=("$server_pid")
  for _ in $(seq 100); do (exec 3<>"/dev/tcp/127.0.0.1/$port") 2>/dev/null && break; sleep 0.1; done
}

measure() {  # label server-pid command...
  local label=$1 pid=$2
  shift 2
  echo "-- $label (load average: $(cut -d" " -f1-3 /proc/loadavg))"
  local c0
  c0=$(cpu_seconds "$pid")
  "$load" "$@" --seconds "$seconds"
  echo "   server CPU: $(awk -v a="$c0" -v b="$(cpu_seconds "$pid")" 'BEGIN{printf "%.1f", b - a}') s"
}

run_backend() {  # name url-of-database-NAME (NAME is replaced) port
  local name=$1 url_pattern=$2 port=$3
  echo "== $name"
  for s in "${servers[@]}"; do
    local tag=${s%%:*} bin=${s#*:} url=${url_pattern//NAME/${s%%:*}}
    local extra=()
    [ "$tag" = other ] && extra=(--threads 1100)
    [ "$tag" = this ] && extra=(--connections-per-address 100000)
    start_server "$bin" "$url" $port "$work/$name-$tag.log" "${extra[@]}"
    measure "$tag: accept, 1000 clients, each a play and a result then 1 s of thought" $server_pid \
      accept --port $port --clients 1000 --think-ms 1000
    measure "$tag: accept, 1000 clients, as fast as answered" $server_pid accept --port $port --clients 1000
    "$load" seed --database "$url" --entries 1000000
    measure "$tag: ranks on 10^6 entries, 100 clients" $server_pid ranks --port $port --clients 100 --entries 1000000
    measure "$tag: ranks on 10^6 entries, 1 client" $server_pid ranks --port $port --clients 1 --entries 1000000
    kill "$server_pid"
    wait "$server_pid" || true
  done
}

mkdir -p "$work/data"
run_backend sqlite "sqlite:$work/data/NAME.db" 18181

# A normal client among 10,000 idle connections and 1,000 sending a byte a second (target:
# answered within 100 ms); idle connections are kept for the run's length here.
ulimit -n 16384 2>/dev/null || true
echo "== crowd"
start_server "$build/sufia-server" "sqlite:$work/data/crowd.db" 18183 "$work/crowd.log" --idle-seconds 120
measure "this: healthz among 10000 idle and 1000 slow connections" $server_pid crowd --port 18183 --idle 10000 --slow 1000
kill "$server_pid"
wait "$server_pid" || true

mkdir -p "$work/pg"
[ -n "$as" ] && chown nobody "$work/pg"
$as $pgbin/initdb -D "$work/pg/data" -U sufia -A trust -E UTF8 --locale=C >/dev/null
$as $pgbin/pg_ctl -D "$work/pg/data" -l "$work/pg/log" -w \
  -o "-k $work/pg -c listen_addresses= -c max_connections=200 -c shared_buffers=512MB" start >/dev/null
for s in "${servers[@]}"; do $as $pgbin/createdb -h "$work/pg" -U sufia "${s%%:*}"; done
run_backend postgresql "postgresql:///NAME?host=$work/pg&user=sufia" 18182
