#!/usr/bin/env bash
# Faults between the test bed's hosts, each on a bed of its own, each counted: results accepted
# and then lost, verified twice, stuck pending (all must be 0), and the time to recover.
#
#   deploy/cluster/faults.sh worker-cut       a worker host cut off (nftables drop) mid-lease
#   deploy/cluster/faults.sh api-kill         an API host killed (SIGKILL) under load
#   deploy/cluster/faults.sh standby-stop     the standby stopped and started again under reads
#   deploy/cluster/faults.sh primary-restart  the primary stopped for 5 s and started under writes
#   deploy/cluster/faults.sh worker-delay     delay and jitter (tc netem) on every worker link
#   deploy/cluster/faults.sh all
#
# One line per fault on stdout ("fault NAME: ..."), also appended to $BED_REPORT when set.
# Exit status 0 when every count is 0, 77 where the bed cannot be made (not root).
set -euo pipefail
. "$(dirname "$0")/lib.sh"
. "$(dirname "$0")/count.sh"
players=(python3 "$BED_ROOT/deploy/cluster/players.py")
inputs="$BED_ROOT/deploy/cluster/time-stage.replay"

fault=${1:-}
case $fault in
  worker-cut | api-kill | standby-stop | primary-restart | worker-delay) ;;
  all)
    rc=0
    for f in worker-cut api-kill standby-stop primary-restart worker-delay; do "$0" "$f" || rc=1; done
    exit $rc
    ;;
  *) sed -n '2,13p' "$0" | sed 's/^# \{0,1\}//'; exit 2 ;;
esac
bed_can_run || exit $?
BED_ID=$(od -An -N3 -tx1 /dev/urandom | tr -d ' \n')
( sleep "${BED_FAULT_SECONDS:-480}"; kill -TERM $$ ) >/dev/null 2>&1 </dev/null &
watchdog=$!
trap 'kill $watchdog 2>/dev/null; bed_down' EXIT
trap 'exit 130' INT TERM

now() { date +%s.%N; }
since() { python3 -c "import sys; print(round(float(sys.argv[2]) - float(sys.argv[1]), 1))" "$1" "$2"; }
fail() { bed_log "FAIL ($fault): $*"; exit 1; }
# Events of one kind in the logs of some processes.
events() {
  local event=$1
  shift
  local n=0 f
  for f in "$@"; do n=$((n + $(grep -c "\"event\":\"$event\"" "$(bed_dir)/logs/$f.log" || true))); done
  echo $n
}
report() {
  local line="fault $fault: $*"
  echo "$line"
  [ -n "${BED_REPORT:-}" ] && echo "$line" >>"$BED_REPORT"
  return 0
}
# Waits for a condition (a shell command) up to the seconds given.
wait_for() {
  local secs=$1 i
  shift
  for i in $(seq $((secs * 10))); do eval "$@" && return 0; sleep 0.1; done
  return 1
}
sql1() { bed_sql db1 -c "$1"; }

case $fault in
  worker-cut)
    # One worker alone takes the job; once it holds the lease its host is cut off from
    # everything. Its statements are left waiting (a long TCP timeout), so that when the link
    # comes back after another worker's verdict its late write reaches the primary.
    BED_WORKERS=work1 BED_LEASE_SECONDS=6 BED_TCP_TIMEOUT_MS=120000 bed_up
    out_file=$(bed_dir)/players.json
    bed_on client "${players[@]}" post --front "$FRONT" --results 1 --inputs "$inputs" --wait 90 >"$out_file" &
    post=$!
    wait_for 30 '[ "$(sql1 "SELECT count(*) FROM results WHERE lease_owner IS NOT NULL")" = 1 ]' || fail "never leased"
    t_cut=$(now)
    bed_on work1 nft -f - <<'EOF'
table inet sufia_cut {
  chain input { type filter hook input priority 0; policy drop; iif lo accept; }
  chain output { type filter hook output priority 0; policy drop; oif lo accept; }
}
EOF
    BED_TCP_TIMEOUT_MS=10000 BED_LEASE_SECONDS=6 bed_worker work2
    wait_for 60 '[ "$(sql1 "SELECT count(*) FROM results WHERE status <> '"'"'pending'"'"'")" = 1 ]' ||
      fail "no verdict after the cut"
    t_verdict=$(now)
    bed_on work1 nft delete table inet sufia_cut
    # The cut-off worker's renewal or verdict now arrives, and is refused.
    wait_for 60 '[ $(( $(events lease_lost work1) + $(events verdict_dropped work1) )) -ge 1 ]' ||
      fail "the cut-off worker's late write was not seen refused: $(tail -3 "$(bed_dir)/logs/work1.log")"
    wait $post
    counts=$(bed_count "$(cat "$out_file")") || fail "$counts"
    [ "$(events verdict work1)" = 0 ] || fail "the cut-off worker wrote a verdict"
    [ "$(events verdict work2)" = 1 ] || fail "the other worker did not write the one verdict"
    report "$counts; lease expired and re-run on work2, one verdict, the late write refused" \
      "(lease_lost $(events lease_lost work1), verdict_dropped $(events verdict_dropped work1));" \
      "recovered (cut to verdict) in $(since "$t_cut" "$t_verdict") s with a 6 s lease"
    ;;
  api-kill)
    bed_up
    out_file=$(bed_dir)/players.json
    t0=$(now)
    bed_on client "${players[@]}" post --front "$FRONT" --results 400 --rate 20 --wait 120 >"$out_file" &
    post=$!
    sleep 6
    t_kill=$(now)
    kill -KILL "$(bed_pid api1)"
    wait $post
    out=$(cat "$out_file")
    counts=$(bed_count "$out") || fail "$counts $out"
    served2=$(grep -c '"upstream":"10.77.0.12:8080"' "$(bed_dir)/front/access.log" || true)
    last=$(printf '%s' "$out" | python3 -c 'import json,sys; j=json.load(sys.stdin); print(j["last_failure_seconds"] or 0)')
    failures=$(printf '%s' "$out" | python3 -c 'import json,sys; print(json.load(sys.stdin)["failures"])')
    kill_at=$(since "$t0" "$t_kill")
    recover=$(python3 -c "print(max(0.0, round($last - $kill_at, 1)))")
    report "$counts; api1 killed at ${kill_at} s into 400 posts at 20/s; the front sent the rest to api2" \
      "($served2 requests there); answers the players retried: $failures; recovered in $recover s" \
      "(last failed answer after the kill)"
    ;;
  standby-stop)
    bed_up
    bed_on client "${players[@]}" post --front "$FRONT" --results 20 --wait 60 >/dev/null
    read_file=$(bed_dir)/reads.json
    bed_on client "${players[@]}" reads --front "$FRONT" --clients 50 --seconds 30 --think 0.2 >"$read_file" &
    reads=$!
    out_file=$(bed_dir)/players.json
    bed_on client "${players[@]}" post --front "$FRONT" --results 100 --rate 5 --wait 60 >"$out_file" &
    post=$!
    sleep 5
    serving0=$(events replica_serving api1 api2)
    t_stop=$(now)
    bed_pg_stop db2 fast
    sleep 10
    t_start=$(now)
    bed_pg_start db2
    wait_for 30 '[ $(events replica_serving api1 api2) -ge $((serving0 + 2)) ]' || fail "reads never went back to the standby"
    t_back=$(now)
    wait $reads $post
    rd=$(cat "$read_file")
    errors=$(printf '%s' "$rd" | python3 -c 'import json,sys; print(json.load(sys.stdin)["errors"])')
    counts=$(bed_count "$(cat "$out_file")") || fail "$counts"
    [ "$errors" = 0 ] || fail "reads failed while the standby was down: $rd"
    fell=$(( $(events replica_unavailable api1 api2) + $(events replica_behind api1 api2) ))
    report "$counts; reads: $rd; standby down $(since "$t_stop" "$t_start") s, reads on the primary meanwhile" \
      "(fallbacks logged: $fell), 0 failed; back on the standby $(since "$t_start" "$t_back") s after it started"
    ;;
  primary-restart)
    bed_up
    out_file=$(bed_dir)/players.json
    t0=$(now)
    bed_on client "${players[@]}" post --front "$FRONT" --results 300 --rate 15 --wait 120 >"$out_file" &
    post=$!
    sleep 6
    t_stop=$(now)
    bed_pg_stop db1 fast
    sleep 5
    bed_pg_start db1
    t_start=$(now)
    wait $post
    out=$(cat "$out_file")
    counts=$(bed_count "$out") || fail "$counts $out"
    nra=$(printf '%s' "$out" | python3 -c 'import json,sys; print(json.load(sys.stdin)["no_retry_after"])')
    [ "$nra" = 0 ] || fail "$nra answers 503 without Retry-After"
    last=$(printf '%s' "$out" | python3 -c 'import json,sys; j=json.load(sys.stdin); print(j["last_failure_seconds"] or 0)')
    failures=$(printf '%s' "$out" | python3 -c 'import json,sys; print(json.load(sys.stdin)["failures"])')
    start_at=$(since "$t0" "$t_start")
    stop_at=$(since "$t0" "$t_stop")
    wait_for 30 '[ "$(sql1 "SELECT count(*) FROM pg_stat_replication WHERE state = '"'"'streaming'"'"'")" = 1 ]' ||
      fail "the standby did not follow the restarted primary"
    report "$counts; primary down $(since "$t_stop" "$t_start") s under 300 posts at 15/s; answers the players" \
      "retried: $failures, every 503 with Retry-After; the last failed $(python3 -c "print(round($last - $stop_at, 1))") s" \
      "after the stop ($(python3 -c "print(max(0.0, round($last - $start_at, 1)))") s after the primary was up); the standby streaming again"
    ;;
  worker-delay)
    # Every worker's link through VDE's wirefilter: 150 ms each way with 100 ms of jitter, so
    # a transaction's few round trips take about a second; leases of 4 s are renewed every
    # 1.3 s. (The bed's kernel may have no netem qdisc; wirefilter needs only TAP devices.)
    BED_WIRE_HOSTS="work1 work2 work3" BED_WIRE_ARGS="-d 150+100" BED_LEASE_SECONDS=4 bed_up
    rtt=$(bed_on work1 python3 -c '
import socket, statistics, time
t = []
for _ in range(8):
    t0 = time.monotonic(); socket.create_connection(("10.77.0.21", 5432), 5).close(); t.append(1000 * (time.monotonic() - t0))
print("%.0f ms median, %.0f to %.0f ms" % (statistics.median(t), min(t), max(t)))')
    out_file=$(bed_dir)/players.json
    t0=$(now)
    bed_on client "${players[@]}" post --front "$FRONT" --results 30 --rate 2 --inputs "$inputs" --wait 240 >"$out_file"
    t_done=$(now)
    counts=$(bed_count "$(cat "$out_file")") || fail "$counts"
    lost_leases=$(( $(events lease_lost work1 work2 work3) + $(events verdict_dropped work1 work2 work3) ))
    [ "$lost_leases" = 0 ] || fail "$lost_leases leases lost under delay"
    report "$counts; RTT to the primary $rtt; 30 whole-stage re-runs on 4 s leases, 0 leases lost," \
      "$(events lease_renewal_failed work1 work2 work3) renewals failed; all verdicts in $(since "$t0" "$t_done") s"
    ;;
esac
