#!/bin/sh
# A few headless runs side by side, one summary line each:
#   bench/runs.sh BINARY STAGE BOT SECONDS SEED...
bin=$1; stage=$2; bot=$3; secs=$4; shift 4
for s in "$@"; do echo "$s"; done | xargs -P 6 -I{} sh -c '"$0" --headless --stage "$1" --bot "$2" --seconds "$3" --seed {} --json | python3 -c "
import json, sys
j = json.load(sys.stdin)
paid = max(1, j[\"coins_spawned\"])
print(\"seed\", j[\"seed\"], \"paid\", paid, \"banked\", j[\"coins_banked\"], \"side %.1f%%\" % (100.0 * (j[\"coins_removed\"] - j[\"coins_cleared\"]) / paid), \"cleared\", j[\"coins_cleared\"],
      \"field median\", j[\"field_coins_median\"], \"min\", j[\"field_coins_min\"], \"lost\", j[\"coins_lost\"],
      \"sim/wall %.1fx\" % (j[\"sim_seconds\"] / j[\"wall_seconds\"]))
"' "$bin" "$stage" "$bot" "$secs"
