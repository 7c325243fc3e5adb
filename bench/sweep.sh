#!/bin/sh
# Headless runs over a range of seeds, stages and bots, at most JOBS at once; prints one line
# per run as it ends (stage bot seed, coins lost, field coins median / min, banked, side-gap
# share, wall seconds, the physics step's median CPU ms) and a total of the lost coins.
#   bench/sweep.sh BINARY FIRST LAST [JOBS] [SECONDS] [STAGES] [BOTS]
bin=${1:?binary}; first=${2:-1}; last=${3:-200}; jobs=${4:-6}; secs=${5:-600}
stages=${6:-"medal time"}; bots=${7:-$("$bin" --headless --bot list | awk "{print \$1}" | tr "\n" " ")}
for st in $stages; do for b in $bots; do s=$first; while [ "$s" -le "$last" ]; do
    echo "$st $b $s"; s=$((s + 1)); done; done; done |
xargs -P "$jobs" -L 1 sh -c '
    j=$("$0" --headless --stage "$1" --bot "$2" --seed "$3" --seconds '"$secs"' --json) || { echo "$1 $2 $3 FAILED"; exit 0; }
    echo "$j" | python3 -c "
import json, sys
j = json.load(sys.stdin)
paid = max(1, j[\"coins_spawned\"])
print(sys.argv[1], sys.argv[2], sys.argv[3], \"lost\", j[\"coins_lost\"],
      \"field\", j.get(\"field_coins_median\"), j.get(\"field_coins_min\"), \"banked\", j[\"coins_banked\"],
      \"side %.1f%%\" % (100.0 * (j[\"coins_removed\"] - j[\"coins_cleared\"]) / paid), \"cleared\", j[\"coins_cleared\"], \"wall %.1f\" % j[\"wall_seconds\"], \"step ms %s\" % j.get(\"physics_step_ms\", {}).get(\"median\"),
      \"|\", \" ; \".join(j[\"invariant_violations\"][:2]))
" "$1" "$2" "$3"' "$bin" | {
    runs=0; lost=0
    while read -r line; do
        echo "$line"
        set -- $line
        [ "$4" = lost ] && runs=$((runs + 1)) && lost=$((lost + $5))
    done
    echo "$runs runs, $lost coins lost"
}
