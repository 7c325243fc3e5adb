#!/usr/bin/env bash
# Scale measured on the cluster test bed (a release build: cmake --workflow --preset game):
#   1. verifications an hour with 1, 2 and 3 worker hosts: whole genuine time stages (one
#      stage recorded by the headless game; every play is given its seed), queued at once;
#   2. rank reads (a player's neighbourhood) through the front at BENCH_ENTRIES entries
#      (10^7 by default, written straight into the board's tables), BENCH_CLIENTS clients
#      (5000) each thinking about a second between requests, for BENCH_SECONDS (60): rate,
#      p50/p99, and the CPU the primary and the standby spent meanwhile.
# Prints a table; deploy/cluster/bench.sh > figures.txt. Several minutes.
set -euo pipefail
. "$(dirname "$0")/lib.sh"
bed_can_run || exit $?
entries=${BENCH_ENTRIES:-10000000}
clients=${BENCH_CLIENTS:-5000}
seconds=${BENCH_SECONDS:-60}
per_worker=${BENCH_RESULTS_PER_WORKER:-6}
game=${SUFIA_GAME:-$BED_ROOT/build/release/sufia}
[ -x "$game" ] || bed_die "no game binary at $game (cmake --workflow --preset game, or set SUFIA_GAME)"
BED_ID=$(od -An -N3 -tx1 /dev/urandom | tr -d ' \n')
[ -n "${BENCH_KEEP:-}" ] || trap 'bed_down' EXIT  # BENCH_KEEP=1 leaves the bed up to look at
trap 'exit 130' INT TERM
ulimit -n "$(ulimit -Hn)" 2>/dev/null || true  # 5000 clients need a descriptor each
BED_WORKERS=work1 bed_up
d=$(bed_dir)
players=(python3 "$BED_ROOT/deploy/cluster/players.py")

# One genuine stage, recorded once.
[ -n "${BENCH_SKIP_WORKERS:-}" ] || "$game" --headless --stage time --seed 4242 --record "$d/stage.replay" --json --config /nonexistent/settings.toml \
  >"$d/stage.json" 2>/dev/null
chmod 644 "$d"/stage.* 2>/dev/null || true
hook="runuser -u nobody -- psql -X -q -h $d/sock-db1 -U sufia -d postgres -c \"UPDATE plays SET seed = '{seed}' WHERE id IN ({plays})\""

[ -n "${BENCH_SKIP_WORKERS:-}" ] || echo "| worker hosts | results | seconds to the last verdict | verifications an hour | re-run (median s) |"
[ -n "${BENCH_SKIP_WORKERS:-}" ] || echo "| --- | --- | --- | --- | --- |"
for n in 1 2 3; do
  [ -n "${BENCH_SKIP_WORKERS:-}" ] && break
  [ "$n" -gt 1 ] && bed_worker "work$n"
  sleep 1
  out=$(bed_on client "${players[@]}" post --front "$FRONT" --results $((per_worker * n)) --rate 50 \
    --inputs "$d/stage.replay" --summary "$d/stage.json" --seed-hook "$hook" --wait 900)
  echo "$out" >>"$d/bench-workers.json"
  printf '%s' "$out" | python3 -c '
import glob, json, statistics, sys
j = json.loads(sys.stdin.read())
ids = set(j["ids"])
secs = []
for f in glob.glob(sys.argv[2] + "/logs/work*.log"):
    for line in open(f):
        try:
            e = json.loads(line)
        except ValueError:
            continue
        if e.get("event") == "verdict" and str(e.get("result")) in ids:
            secs.append(e["seconds"])
ok = j["verdicts"].get("verified", 0)
t = j["last_verdict_seconds"]
print("| %s | %d (%d verified, %d lost, %d stuck) | %.1f | %.0f | %.1f |" % (sys.argv[1], j["accepted"], ok, j["lost"], j["stuck"], t, 3600 * j["accepted"] / t, statistics.median(secs) if secs else 0))
' "$n" "$d"
done

# The board at scale: entries written straight into its tables, the counts per score and per
# bucket of 64 made from them, as the service keeps them. BENCH_SCORES=game (the default):
# scores bunched as the time stage's are, 0 to 6000 (a bell, some 1,700 ties a score at 10^7);
# wide: spread evenly over 0 to 10^6 (15,625 buckets above the lowest).
case ${BENCH_SCORES:-game} in
  game) score="((hashint4(g) & 2147483647) % 2000 + (hashint4(g + 1) & 2147483647) % 2000 + (hashint4(g + 2) & 2147483647) % 2000)" ;;
  wide) score="((hashint4(g) & 2147483647) % 1000000)" ;;
  *) bed_die "BENCH_SCORES is game or wide" ;;
esac
t0=$(date +%s)
bed_sql db1 <<EOF
INSERT INTO entries(board, player, score, result_id)
  SELECT 'time', 1000000000 + g, $score, 2000000000 + g FROM generate_series(1, $entries) g;
INSERT INTO score_counts(board, score, n) SELECT board, score, count(*) FROM entries WHERE player >= 1000000000 GROUP BY board, score
  ON CONFLICT(board, score) DO UPDATE SET n = score_counts.n + excluded.n;
INSERT INTO score_buckets(board, bucket, n) SELECT board, score / 64, count(*) FROM entries WHERE player >= 1000000000 GROUP BY board, score / 64
  ON CONFLICT(board, bucket) DO UPDATE SET n = score_buckets.n + excluded.n;
-- As autovacuum leaves a board that has settled: the ties are then an index-only scan.
VACUUM ANALYZE entries;
VACUUM ANALYZE score_counts;
VACUUM ANALYZE score_buckets;
EOF
lsn=$(bed_sql db1 -c 'SELECT pg_current_wal_lsn()')
until [ "$(bed_sql db2 -c "SELECT pg_last_wal_replay_lsn() >= '$lsn'")" = t ]; do sleep 1; done
loaded=$(( $(date +%s) - t0 ))
size=$(bed_sql db1 -c "SELECT pg_size_pretty(pg_total_relation_size('entries'))")
python3 -c "
import random
random.seed(7)
for _ in range(5000): print(1000000000 + random.randint(1, $entries))" >"$d/players.txt"
chmod 644 "$d/players.txt"

# CPU seconds (user + system) of every process on a host so far.
cpu() {
  local p t=0
  for p in $(ip netns pids "$(bed_ns "$1")"); do
    t=$((t + $(awk '{ print $14 + $15 }' "/proc/$p/stat" 2>/dev/null || echo 0)))
  done
  echo $t
}
tick=$(getconf CLK_TCK)
ramp=${BENCH_RAMP_SECONDS:-20}
( sleep "$ramp"; echo "$(cpu db1) $(cpu db2) $(( $(cpu api1) + $(cpu api2) )) $(cpu front)" >"$d/cpu-start"; date +%s.%N >"$d/measure-start" ) &
procs=${BENCH_CLIENT_PROCESSES:-8}
for k in $(seq $procs); do
  bed_on client "${players[@]}" reads --front "$FRONT" --clients $((clients / procs)) --seconds "$seconds" --think 1.0 \
    --ramp "$ramp" \
    --players "$d/players.txt" --latencies "$d/lat-$k.txt" >"$d/reads-$k.json" &
done
wait
read -r c1 c2 ca cf <"$d/cpu-start"
e1=$(cpu db1) e2=$(cpu db2) ea=$(( $(cpu api1) + $(cpu api2) )) ef=$(cpu front)
echo
echo "Board of $entries entries (scores: ${BENCH_SCORES:-game}; $size with its indexes), loaded and replayed on the standby in ${loaded} s;"
echo "$clients clients over $procs processes on the client host, arriving over ${ramp} s, then measured for $seconds s."
python3 - "$d" "$seconds" "$tick" "$((e1 - c1))" "$((e2 - c2))" "$((ea - ca))" "$((ef - cf))" "$clients" "$(cat "$d/measure-start")" <<'EOF'
import datetime, glob, json, sys
d, secs, tick = sys.argv[1], float(sys.argv[2]), float(sys.argv[3])
# The front's own view (request_time: from the request's first byte to the answer's last,
# the API hosts and the standby included; the players' event loops not).
since = float(sys.argv[9])
front = []
for line in open(d + "/front/access.log"):
    try:
        e = json.loads(line)
    except ValueError:
        continue
    if "/around/" in e["path"] and datetime.datetime.fromisoformat(e["ts"]).timestamp() >= since:
        front.append(e["ms"] * 1000)
front.sort()
db1, db2, api, nginx = (int(x) / tick / secs for x in sys.argv[4:8])
lat = sorted(float(x) for f in glob.glob(d + "/lat-*.txt") for x in open(f).read().split())
runs = [json.load(open(f)) for f in glob.glob(d + "/reads-*.json")]
req = sum(r["requests"] for r in runs)
err = sum(r["errors"] for r in runs)
p = lambda q: 1000 * lat[min(len(lat) - 1, int(q * len(lat)))]
fp = lambda q: front[min(len(front) - 1, int(q * len(front)))] if front else 0
print("| clients | reads a second | errors | players' p50 / p99 / max ms | the front's p50 / p99 / max ms | primary CPU | standby CPU | API CPU (2 hosts) | nginx CPU |")
print("| --- | --- | --- | --- | --- | --- | --- | --- | --- |")
print("| %s | %.0f | %d | %.1f / %.1f / %.0f | %.1f / %.1f / %.0f | %.2f cores | %.2f cores | %.2f cores | %.2f cores |" % (
    sys.argv[8], req / secs, err, p(0.5), p(0.99), p(1.0), fp(0.5), fp(0.99), fp(1.0), db1, db2, api, nginx))
EOF
"$BED_ROOT/deploy/cluster/scrape.sh" "$BED_ID"
