#!/usr/bin/env bash
# The leaderboard as a cluster on one machine, made of the real parts: network namespaces on
# a bridge, nginx in front, two API hosts, three worker hosts, a PostgreSQL 15 primary and a
# hot standby fed by streaming replication (deploy/cluster/lib.sh has the map). Root only;
# it touches loopback and the bed's own namespaces, nothing of the machine's network.
#
#   deploy/cluster/bed.sh up [--ttl SECONDS]   bring a bed up and leave it running (prints its id;
#                                              it takes itself down after the TTL, 3600 s by default)
#   deploy/cluster/bed.sh status ID            its processes, replication and the cluster's metrics
#   deploy/cluster/bed.sh on ID HOST CMD...    run a command on one of its hosts
#   deploy/cluster/bed.sh down ID              take it down
#   deploy/cluster/bed.sh check                up, results through the whole path, a paused standby, down (CI's form)
#
# The server binary is $SUFIA_SERVER, else build/release/sufia-server, else build/debug's.
set -euo pipefail
. "$(dirname "$0")/lib.sh"

new_id() {
  local id
  for _ in 1 2 3 4 5; do
    id=$(od -An -N3 -tx1 /dev/urandom | tr -d ' \n')
    ip netns list | grep -q "^sufia-$id-" || { echo "$id"; return; }
  done
  bed_die "no free bed id"
}

cmd=${1:-}
shift || true
case $cmd in
  up)
    ttl=3600
    [ "${1:-}" = --ttl ] && { ttl=$2; shift 2; }
    bed_can_run || exit $?
    BED_ID=$(new_id)
    # A bed that fails on its way up leaves nothing behind.
    trap 'bed_down' EXIT
    trap 'exit 130' INT TERM
    bed_up
    trap - EXIT INT TERM
    # Bounded in time: a bed nobody takes down goes by itself.
    setsid bash -c "sleep $ttl; exec \"$0\" down $BED_ID" >/dev/null 2>&1 </dev/null &
    echo $! >"$(bed_dir)/pids/ttl"
    echo "$BED_ID"
    ;;
  down)
    BED_ID=${1:?bed.sh down ID}
    [ -d "$(bed_dir)" ] || ip netns list | grep -q "^sufia-$BED_ID-" || bed_die "no bed $BED_ID"
    ttl_pid=$(bed_pid ttl || true)
    bed_down
    [ -n "$ttl_pid" ] && [ "$ttl_pid" != "$PPID" ] && kill "$ttl_pid" 2>/dev/null || true
    bed_log "down"
    ;;
  status)
    BED_ID=${1:?bed.sh status ID}
    [ -d "$(bed_dir)" ] || bed_die "no bed $BED_ID"
    for p in "$(bed_dir)"/pids/*; do
      n=$(basename "$p")
      [ "$n" = ttl ] && continue
      printf '%-8s %s\n' "$n" "$(bed_alive "$n" && echo "running (pid $(bed_pid "$n"))" || echo stopped)"
    done
    for db in db1 db2; do
      printf '%-8s %s\n' "$db" "$(bed_sql "$db" -c 'SELECT CASE WHEN pg_is_in_recovery() THEN '"'"'standby'"'"' ELSE '"'"'primary'"'"' END' 2>/dev/null || echo down)"
    done
    "$(dirname "$0")/scrape.sh" "$BED_ID"
    ;;
  on)
    BED_ID=${1:?bed.sh on ID HOST CMD...}
    host=${2:?bed.sh on ID HOST CMD...}
    shift 2
    bed_on "$host" "$@"
    ;;
  check)
    bed_can_run || exit $?
    BED_ID=$(new_id)
    # The whole check is bounded: a hang ends the run (and the trap takes the bed down).
    ( sleep "${BED_CHECK_SECONDS:-240}"; kill -TERM $$ ) >/dev/null 2>&1 </dev/null &
    watchdog=$!
    trap 'kill $watchdog 2>/dev/null; bed_down' EXIT
    trap 'exit 130' INT TERM
    bed_up
    fail() { bed_log "FAIL: $*"; exit 1; }
    [ "$(bed_sql db1 -c "SELECT count(*) FROM pg_stat_replication WHERE state = 'streaming'")" = 1 ] ||
      fail "the standby is not streaming from the primary"
    [ "$(bed_sql db2 -c 'SELECT pg_is_in_recovery()')" = t ] || fail "db2 is not a standby"
    out=$(bed_on client python3 "$BED_ROOT/deploy/cluster/players.py" post --front "$FRONT" --results 6 --wait 120)
    echo "$out"
    . "$(dirname "$0")/count.sh"
    bed_count "$out" || fail "results lost, verified twice or stuck"
    # Board reads through the front go to the standby, and the metrics say so.
    [ "$(bed_curl -o /dev/null -w '%{http_code}' "$FRONT/v1/boards/time/top")" = 200 ] || fail "no board through the front"
    bed_curl "$FRONT/v1/boards/time/top" >/dev/null
    sleep 5.5  # one metrics snapshot
    m=$(bed_curl http://10.77.0.11:9090/metrics; bed_curl http://10.77.0.12:9090/metrics)
    echo "$m" | grep -q '^sufia_replica_serving 1' || fail "the replica does not serve reads: $m"
    echo "$m" | grep -Eq '^sufia_board_reads_total\{on="replica"\} [1-9]' || fail "no read went to the replica"
    # A standby that falls behind (its replay paused) stops serving reads within the bound, and
    # a player's results still come to their verdicts through it; resumed, it serves again.
    bed_sql db2 -c 'SELECT pg_wal_replay_pause()' >/dev/null
    out=$(bed_on client python3 "$BED_ROOT/deploy/cluster/players.py" post --front "$FRONT" --results 6 --wait 120)
    echo "$out"
    bed_count "$out" || fail "results lost, verified twice or stuck behind a paused standby"
    sleep 3
    behind() { cat "$(bed_dir)"/logs/api[12].log | grep -c '"event":"replica_behind"' || true; }
    [ "$(behind)" -ge 1 ] || fail "the APIs kept reading a standby that fell behind"
    served=$(cat "$(bed_dir)"/logs/api[12].log | grep -c '"event":"replica_serving"' || true)
    bed_sql db2 -c 'SELECT pg_wal_replay_resume()' >/dev/null
    for _ in $(seq 50); do
      [ "$(cat "$(bed_dir)"/logs/api[12].log | grep -c '"event":"replica_serving"')" -ge $((served + 2)) ] && break
      sleep 0.1
    done
    [ "$(cat "$(bed_dir)"/logs/api[12].log | grep -c '"event":"replica_serving"')" -ge $((served + 2)) ] ||
      fail "the standby did not serve again once it caught up"
    grep -q '"host":"api1"' "$(bed_dir)/logs/api1.log" || fail "api1's log lines do not name their host"
    grep -q '"host":"work1"' "$(bed_dir)/logs/work1.log" || fail "work1's log lines do not name their host"
    "$(dirname "$0")/scrape.sh" "$BED_ID"
    kill "$watchdog" 2>/dev/null || true
    id=$BED_ID
    bed_down
    trap - EXIT
    ! ip netns list | grep -q "^sufia-$id-" || { echo "bed: namespaces left behind"; exit 1; }
    [ ! -e "/tmp/sufia-bed-$id" ] || { echo "bed: folder left behind"; exit 1; }
    bed_log "check passed"
    ;;
  *)
    sed -n '2,14p' "$0" | sed 's/^# \{0,1\}//'
    exit 2
    ;;
esac
