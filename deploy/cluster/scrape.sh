#!/usr/bin/env bash
# The cluster at a glance from each process's /metrics: per process its queue, leases, replica
# lag and reads, then the cluster's figures (the queue, leases and verdicts are the database's,
# the same from every API process; the lag is each API host's own view of its replica).
#   deploy/cluster/scrape.sh http://10.0.0.11:9090 http://10.0.0.12:9090 ...
#   deploy/cluster/scrape.sh BED_ID            (a test bed's API hosts, scraped from its client host)
# Workers have no port of their own (they need none); their work shows in the queue and leases.
set -euo pipefail
here=$(dirname "$0")
fetch=(curl -s --max-time 3)
if [ $# -eq 1 ] && [[ $1 != http* ]]; then
  . "$here/lib.sh"
  BED_ID=$1
  fetch=(ip netns exec "$(bed_ns client)" curl -s --max-time 3)
  set -- http://10.77.0.11:9090 http://10.77.0.12:9090
fi
[ $# -gt 0 ] || { sed -n '2,7p' "$0" | sed 's/^# \{0,1\}//'; exit 2; }
for url in "$@"; do
  text=$("${fetch[@]}" "$url/metrics" 2>/dev/null || true)
  if [ -z "$text" ]; then
    printf '%s\tdown\n' "$url"
    continue
  fi
  printf '%s\n' "$text" | awk -v url="$url" '
    /^sufia_queue_length / { q = $2 }
    /^sufia_jobs_leased / { l = $2 }
    /^sufia_verifications_last_minute / { m = $2 }
    /^sufia_verdicts_total/ { v += $2 }
    /^sufia_replica_lag_seconds / { lag = $2 }
    /^sufia_replica_serving / { serving = $2 }
    /^sufia_board_reads_total\{on="replica"\}/ { rr = $2 }
    /^sufia_board_reads_total\{on="primary"\}/ { rp = $2 }
    END { printf "%s\tup\t%d\t%d\t%d\t%d\t%s\t%s\t%d\t%d\n", url, q, l, m, v, (lag == "" ? "-" : lag), (serving == "" ? "-" : serving), rr, rp }'
done | awk -F'\t' '
  BEGIN { printf "%-28s %5s %7s %7s %8s %9s %8s %7s %12s %12s\n", "process", "state", "queue", "leased", "per_min", "verdicts", "lag_s", "replica", "reads_replica", "reads_primary" }
  {
    if ($2 == "down") { printf "%-28s %5s\n", $1, "down"; down++; next }
    printf "%-28s %5s %7d %7d %8d %9d %8s %7s %12d %12d\n", $1, $2, $3, $4, $5, $6, $7, $8, $9, $10
    up++; q = $3; l = $4; m = $5; v = $6
    if ($7 != "-" && $7 > lag) lag = $7
  }
  END {
    printf "cluster: %d up, %d down; queue %d, leases %d, verdicts %d an hour (last minute x60), %d in all; replica lag %.2f s at most\n", up, down, q, l, m * 60, v, lag
  }'
