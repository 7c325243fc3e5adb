# What became of the results a run of players.py post accepted, from the bed's own records
# (sourced after lib.sh): lost (accepted, not in the primary), twice (more than one verdict
# written for it by the workers, from their logs), stuck (still pending in the primary), and
# vanished (a verdict the players saw that a later read did not show).
# Prints one JSON line; false when any is not 0.
bed_count() {
  local line=$1 ids
  ids=$(printf '%s' "$line" | python3 -c 'import json,sys; print(",".join(json.loads(sys.stdin.read())["ids"]) or "0")')
  local known pending
  known=$(bed_sql db1 -c "SELECT count(*) FROM results WHERE id IN ($ids)")
  pending=$(bed_sql db1 -c "SELECT count(*) FROM results WHERE id IN ($ids) AND status = 'pending'")
  cat "$(bed_dir)"/logs/work*.log | python3 -c '
import json, sys
ids = set(sys.argv[1].split(","))
accepted = len(ids - {"0"})
seen = {}
for line in sys.stdin:
    try:
        e = json.loads(line)
    except ValueError:
        continue
    if e.get("event") == "verdict" and str(e.get("result")) in ids:
        seen[str(e["result"])] = seen.get(str(e["result"]), 0) + 1
known, pending, vanished = int(sys.argv[2]), int(sys.argv[3]), int(sys.argv[4])
twice = sum(1 for n in seen.values() if n > 1)
out = {"accepted": accepted, "lost": accepted - known, "twice": twice, "stuck": pending, "vanished": vanished}
print(json.dumps(out))
# Nothing accepted is a failure too: a bed whose results are all refused proves nothing.
sys.exit(1 if out["lost"] or twice or pending or vanished or accepted == 0 else 0)
' "$ids" "$known" "$pending" "$(printf '%s' "$line" | python3 -c 'import json,sys; print(json.loads(sys.stdin.read()).get("vanished", 0))')"
}
