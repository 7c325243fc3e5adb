# The cluster test bed's parts, sourced by bed.sh and faults.sh. Every host is a network
# namespace of its own with one address on 10.77.0.0/24; the hosts meet on a bridge that
# lives in a namespace of its own too ("switch"), so nothing of the machine's own network is
# touched and two beds can run at once (their namespaces carry the bed's random id).
#
#   front  10.77.0.2   nginx (deploy/nginx/sufia.conf, TLS on 8443)
#   api1   10.77.0.11  sufia-server --workers 0 (API 8080, metrics 9090)
#   api2   10.77.0.12
#   db1    10.77.0.21  PostgreSQL 15 primary
#   db2    10.77.0.22  PostgreSQL 15 hot standby (pg_basebackup -R, streaming)
#   work1  10.77.0.31  sufia-server worker
#   work2  10.77.0.32
#   work3  10.77.0.33
#   client 10.77.0.100 where the players' requests come from

PG_BIN=/usr/lib/postgresql/15/bin
BED_HOSTS="front api1 api2 db1 db2 work1 work2 work3 client"
BED_ROOT=$(cd "$(dirname "${BASH_SOURCE[0]}")/../.." && pwd)

bed_addr() {
  case $1 in
    front) echo 10.77.0.2 ;; api1) echo 10.77.0.11 ;; api2) echo 10.77.0.12 ;;
    db1) echo 10.77.0.21 ;; db2) echo 10.77.0.22 ;;
    work1) echo 10.77.0.31 ;; work2) echo 10.77.0.32 ;; work3) echo 10.77.0.33 ;;
    client) echo 10.77.0.100 ;;
    *) echo "bed: no host $1" >&2; return 1 ;;
  esac
}

bed_log() { printf '%s bed[%s]: %s\n' "$(date -u +%H:%M:%S)" "${BED_ID:-?}" "$*" >&2; }
bed_die() { bed_log "$*"; exit 1; }

# Namespaces need root (CAP_SYS_ADMIN and CAP_NET_ADMIN); 77 is ctest's "skipped".
bed_can_run() {
  if [ "$(id -u)" -ne 0 ]; then echo "bed: not root: network namespaces cannot be made here, skipped"; return 77; fi
  local probe="sufia-probe-$$-$RANDOM"
  if ! ip netns add "$probe" 2>/dev/null; then echo "bed: this machine does not allow network namespaces, skipped"; return 77; fi
  ip netns del "$probe"
  local tool
  for tool in nginx nft vde_switch wirefilter runuser openssl curl python3 "$PG_BIN/postgres" "$PG_BIN/pg_basebackup"; do
    command -v "$tool" >/dev/null 2>&1 || [ -x "$tool" ] || { echo "bed: $tool is missing (scripts/install-deps.sh)"; return 1; }
  done
  return 0
}

bed_ns() { echo "sufia-$BED_ID-$1"; }
bed_dir() { echo "/tmp/sufia-bed-$BED_ID"; }
# Runs a command on a host.
bed_on() {
  local host=$1
  shift
  ip netns exec "$(bed_ns "$host")" "$@"
}

# The server binary: $SUFIA_SERVER, else the release build, else the debug build.
bed_server() {
  if [ -n "${SUFIA_SERVER:-}" ]; then echo "$SUFIA_SERVER"; return; fi
  local b
  for b in "$BED_ROOT/build/release/sufia-server" "$BED_ROOT/build/debug/sufia-server"; do
    [ -x "$b" ] && { echo "$b"; return; }
  done
  bed_die "no sufia-server built (cmake --workflow --preset game, or set SUFIA_SERVER)"
}

# A process on a host, in the background, its output in logs/NAME.log, its pid in pids/NAME.
bed_spawn() {
  local host=$1 name=$2
  shift 2
  local d
  d=$(bed_dir)
  ip netns exec "$(bed_ns "$host")" env SUFIA_LOG_HOST="$host" setsid "$@" >>"$d/logs/$name.log" 2>&1 </dev/null &
  echo $! >"$d/pids/$name"
  disown $!
}

bed_pid() { cat "$(bed_dir)/pids/$1" 2>/dev/null; }
bed_alive() {
  local p
  p=$(bed_pid "$1") && [ -n "$p" ] && kill -0 "$p" 2>/dev/null
}
# Stops one spawned process by its pid (TERM, then KILL after a few seconds).
bed_stop() {
  local p
  p=$(bed_pid "$1") || return 0
  [ -n "$p" ] || return 0
  kill -TERM "$p" 2>/dev/null || return 0
  local i
  for i in $(seq 50); do kill -0 "$p" 2>/dev/null || return 0; sleep 0.1; done
  kill -KILL "$p" 2>/dev/null || true
}

bed_net() {
  local sw
  sw=$(bed_ns switch)
  ip netns add "$sw"
  ip -n "$sw" link set lo up
  ip -n "$sw" link add br0 type bridge
  ip -n "$sw" link set br0 up
  local h
  for h in $BED_HOSTS; do
    local ns
    ns=$(bed_ns "$h")
    ip netns add "$ns"
    ip -n "$ns" link set lo up
    if [[ " ${BED_WIRE_HOSTS:-} " == *" $h "* ]]; then
      bed_wire "$h"
    else
      # The pair is made in the switch (its end there named after the host) and one end moved in.
      ip -n "$sw" link add "$h" type veth peer name eth0 netns "$ns"
      ip -n "$sw" link set "$h" master br0 up
    fi
    ip -n "$ns" addr add "$(bed_addr "$h")/24" dev eth0
    ip -n "$ns" link set eth0 up
  done
}

# A host's link made of VDE parts: a tap in the host and one on the bridge, each on a VDE
# switch of its own, joined by wirefilter with $BED_WIRE_ARGS (e.g. "-d 150+100": 150 ms of
# delay each way, give or take 100). Everything runs in the bed's namespaces, its sockets
# in the bed's folder.
bed_wire() {
  local h=$1 sw ns v
  sw=$(bed_ns switch)
  ns=$(bed_ns "$h")
  v=$(bed_dir)/vde
  mkdir -p "$v"
  ip -n "$ns" tuntap add dev eth0 mode tap
  ip -n "$sw" tuntap add dev "$h" mode tap
  ip -n "$sw" link set "$h" master br0 up
  ip netns exec "$ns" vde_switch -t eth0 -s "$v/$h-host" -daemon -p "$v/$h-host.pid" </dev/null >/dev/null 2>&1
  ip netns exec "$sw" vde_switch -t "$h" -s "$v/$h-bridge" -daemon -p "$v/$h-bridge.pid" </dev/null >/dev/null 2>&1
  # shellcheck disable=SC2086
  ip netns exec "$sw" wirefilter -v "$v/$h-host:$v/$h-bridge" ${BED_WIRE_ARGS:-} --daemon \
    --pidfile "$v/$h-wire.pid" </dev/null >/dev/null 2>&1
}

bed_pg_as() { runuser -u nobody -- "$@"; }

bed_pg_start() {
  local host=$1 d
  d=$(bed_dir)
  bed_on "$host" runuser -u nobody -- "$PG_BIN/pg_ctl" -D "$d/$host" -l "$d/logs/$host.log" -w -t 60 \
    -o "-c listen_addresses=$(bed_addr "$host") -k $d/sock-$host -c fsync=off -c max_connections=400 -c log_line_prefix='%m $host postgres[%p] '" \
    start >/dev/null
}
bed_pg_stop() {
  local host=$1 mode=${2:-fast} d
  d=$(bed_dir)
  [ -f "$d/$host/postmaster.pid" ] || return 0
  bed_on "$host" runuser -u nobody -- "$PG_BIN/pg_ctl" -D "$d/$host" -m "$mode" -w -t 60 stop >/dev/null 2>&1 || true
}

bed_databases() {
  local d
  d=$(bed_dir)
  mkdir -p "$d/db1" "$d/db2" "$d/sock-db1" "$d/sock-db2"
  chown nobody "$d/db1" "$d/db2" "$d/sock-db1" "$d/sock-db2"
  chmod 700 "$d/db2"
  bed_pg_as "$PG_BIN/initdb" -D "$d/db1" -U sufia -A trust --no-sync -E UTF8 --locale=C >"$d/logs/initdb.log" 2>&1 ||
    bed_die "initdb failed: $(cat "$d/logs/initdb.log")"
  # The bed's own network only, replication included; nothing outside it reaches these ports.
  printf 'host all all 10.77.0.0/24 trust\nhost replication all 10.77.0.0/24 trust\n' >>"$d/db1/pg_hba.conf"
  bed_pg_start db1 || bed_die "the primary did not start: $(tail -5 "$d/logs/db1.log")"
  # The standby: a base backup of the primary taken over the bed's network, -R writes its
  # primary_conninfo and standby.signal, so it follows the primary by streaming replication.
  bed_on db2 runuser -u nobody -- "$PG_BIN/pg_basebackup" -h 10.77.0.21 -U sufia -D "$d/db2" -R -X stream \
    >"$d/logs/basebackup.log" 2>&1 || bed_die "pg_basebackup failed: $(cat "$d/logs/basebackup.log")"
  bed_pg_start db2 || bed_die "the standby did not start: $(tail -5 "$d/logs/db2.log")"
}

# A database URL of the bed. A link that goes silent fails a statement within
# BED_TCP_TIMEOUT_MS (10 s; tcp_user_timeout) instead of the kernel's quarter of an hour of
# retransmits, and keep-alives find a dead peer of an idle connection.
bed_url() {
  echo "postgresql://sufia@$(bed_addr "$1")/postgres?connect_timeout=3&tcp_user_timeout=${BED_TCP_TIMEOUT_MS:-10000}&keepalives_idle=5&keepalives_interval=2&keepalives_count=3"
}

# psql on a database host's own socket.
bed_sql() {
  local host=$1
  shift
  bed_on "$host" runuser -u nobody -- psql -X -q -t -A -h "$(bed_dir)/sock-$host" -U sufia -d postgres -v ON_ERROR_STOP=1 "$@"
}

bed_api() {
  local host=$1 d
  d=$(bed_dir)
  mkdir -p "$d/data-$host"
  # The client's address reaches the API through the proxy; one client host plays many
  # players here, so the per-address limits are the proxy's (and lifted for the bed).
  bed_spawn "$host" "$host" "$(bed_server)" --workers 0 --listen "$(bed_addr "$host"):8080" \
    --metrics-listen "$(bed_addr "$host"):9090" --data-dir "$d/data-$host" --database "$(bed_url db1)" \
    --read-database "$(bed_url db2)" --trust-proxy --connections-per-address 4096 --threads 256 --db-connections 32 \
    --rate-per-address 100000 --burst-per-address 100000 --signups-per-address 100000 --signup-burst 100000 \
    --rate-per-player 1000 --burst-per-player 1000 ${BED_API_ARGS:-}
}

bed_worker() {
  local host=$1 d
  d=$(bed_dir)
  mkdir -p "$d/data-$host"
  bed_spawn "$host" "$host" "$(bed_server)" worker --data-dir "$d/data-$host" --database "$(bed_url db1)" \
    --lease-seconds "${BED_LEASE_SECONDS:-6}" --poll-ms 200 ${BED_WORKER_ARGS:-}
}

bed_front() {
  local d
  d=$(bed_dir)/front
  mkdir -p "$d"
  chmod 755 "$d"
  openssl genpkey -algorithm EC -pkeyopt ec_paramgen_curve:P-256 -out "$d/key.pem" 2>/dev/null
  openssl req -x509 -key "$d/key.pem" -out "$d/cert.pem" -days 2 -subj /CN=sufia-bed 2>/dev/null
  # The deployed site itself, with both API hosts in each upstream; the bed's players all come
  # from one address, so its per-address rate (BED_RATE, 20r/s deployed) is raised.
  sh "$BED_ROOT/deploy/nginx/render.sh" SERVER_NAME=sufia-bed LISTEN_TLS=10.77.0.2:8443 LISTEN_HTTP=10.77.0.2:8080 \
    CERTIFICATE="$d/cert.pem" CERTIFICATE_KEY="$d/key.pem" API=10.77.0.11:8080 BOARDS=10.77.0.11:8080 \
    METRICS_FROM=10.77.0.0/24 |
    sed -e 's|server 10.77.0.11:8080;|server 10.77.0.11:8080; server 10.77.0.12:8080;|' \
      -e "s|rate=20r/s|rate=${BED_RATE:-100000}r/s|" -e "s|burst=50 |burst=${BED_BURST:-100000} |" >"$d/sufia.conf"
  local temp="" t
  for t in client_body proxy fastcgi uwsgi scgi; do
    mkdir -p "$d/$t"
    chown nobody "$d/$t"
    temp="$temp${t}_temp_path $d/$t;
"
  done
  cat >"$d/nginx.conf" <<EOF
user nobody nogroup;
daemon off;
worker_processes ${BED_NGINX_WORKERS:-2};
worker_rlimit_nofile $(ulimit -Hn);
pid $d/nginx.pid;
error_log $d/error.log warn;
events { worker_connections 16384; }
http {
log_format bed '{"host":"front","role":"nginx","ts":"\$time_iso8601","event":"request","method":"\$request_method","path":"\$uri","status":\$status,"upstream":"\$upstream_addr","ms":\$request_time}';
access_log $d/access.log bed;
$temp
include $d/sufia.conf;
}
EOF
  bed_spawn front front nginx -p "$d" -c "$d/nginx.conf" -e "$d/error.log"
}

# Waits until a URL answers 200 from a host; false after the seconds given.
bed_wait_url() {
  local host=$1 url=$2 secs=${3:-30} i
  for i in $(seq $((secs * 5))); do
    [ "$(bed_on "$host" curl -sk -o /dev/null -w '%{http_code}' --max-time 2 "$url" 2>/dev/null)" = 200 ] && return 0
    sleep 0.2
  done
  return 1
}

# Brings the whole bed up; the caller's trap takes it down.
bed_up() {
  local d
  d=$(bed_dir)
  mkdir -p "$d/logs" "$d/pids"
  chmod 755 "$d"
  chown nobody "$d/logs"  # PostgreSQL (as nobody) writes its logs there too
  echo "$BED_ID" >"$d/id"
  bed_log "network: switch and $(echo $BED_HOSTS | wc -w) hosts on 10.77.0.0/24"
  bed_net
  bed_log "databases: primary on db1, standby on db2"
  bed_databases
  bed_log "API hosts, workers and the front"
  bed_api api1
  bed_wait_url client http://10.77.0.11:9090/healthz 60 || bed_die "api1 did not come up: $(tail -3 "$d/logs/api1.log")"
  bed_api api2
  local w
  for w in ${BED_WORKERS:-work1 work2 work3}; do bed_worker "$w"; done
  bed_front
  bed_wait_url client http://10.77.0.12:9090/healthz 60 || bed_die "api2 did not come up: $(tail -3 "$d/logs/api2.log")"
  bed_wait_url client https://10.77.0.2:8443/healthz 30 || bed_die "the front did not come up: $(cat "$d/front/error.log")"
  bed_log "up: https://10.77.0.2:8443 from the client host ($(bed_ns client))"
}

# Takes everything down: the processes in the bed's namespaces (ours alone), the databases,
# the namespaces, the folder. Safe to run twice and on a half-made bed.
bed_down() {
  local d h ns
  d=$(bed_dir)
  [ -n "$BED_ID" ] || return 0
  bed_pg_stop db2 immediate
  bed_pg_stop db1 immediate
  for h in $BED_HOSTS switch; do
    ns=$(bed_ns "$h")
    ip netns list 2>/dev/null | grep -q "^$ns\b" || continue
    local pids
    pids=$(ip netns pids "$ns" 2>/dev/null || true)
    [ -n "$pids" ] && kill -TERM $pids 2>/dev/null || true
  done
  # A worker releases its job on TERM; a few seconds for all to leave, then KILL.
  local i
  for i in $(seq 30); do
    local left=""
    for h in $BED_HOSTS switch; do
      ns=$(bed_ns "$h")
      ip netns list 2>/dev/null | grep -q "^$ns\b" || continue
      left="$left$(ip netns pids "$ns" 2>/dev/null || true)"
    done
    [ -z "$left" ] && break
    sleep 0.1
  done
  for h in $BED_HOSTS switch; do
    ns=$(bed_ns "$h")
    ip netns list 2>/dev/null | grep -q "^$ns\b" || continue
    local pids
    pids=$(ip netns pids "$ns" 2>/dev/null || true)
    [ -n "$pids" ] && kill -KILL $pids 2>/dev/null || true
    ip netns del "$ns" 2>/dev/null || true
  done
  ip netns del "$(bed_ns switch)" 2>/dev/null || true
  [ -n "${BED_KEEP:-}" ] || rm -rf "$d"
}

# Requests as the players make them, from the client host, through the front.
bed_curl() { bed_on client curl -sk --max-time "${BED_CURL_SECONDS:-10}" "$@"; }
FRONT=https://10.77.0.2:8443
