#!/usr/bin/env python3
"""Players for the cluster test bed, run on its client host: they post results through the
front and count what became of them, or read ranks as many clients do.

  players.py post --front URL --results N [--rate R] [--replay-seconds S | --inputs REPLAY
                  [--summary JSON --seed-hook CMD]] [--wait SECONDS]
      N players each post one result (R a second), retrying as a game client does (5xx,
      429 and broken connections, with the same body, so a retry of a result already taken
      answers with the first one's id); then each result is polled until it has a verdict.
      Prints one JSON line: accepted, lost (an accepted result the service no longer knows),
      stuck (still pending after --wait), the verdicts, the seconds until the last verdict,
      and the ids.
  players.py reads --front URL --clients C --seconds T [--think S] [--ramp R] [--players FILE]
      C clients, each asking for a rank (a neighbourhood) then thinking about S seconds;
      prints the request rate and the latency percentiles.
"""

import argparse
import asyncio
import json
import os
import random
import re
import ssl
import subprocess
import sys
import threading
import time
import http.client
import urllib.parse

def rules_version():
    # The rules the server of this checkout runs (a result of other rules is refused).
    here = os.path.dirname(os.path.abspath(__file__))
    with open(os.path.join(here, "..", "..", "app", "sim", "Replay.h")) as f:
        return int(re.search(r"kRulesVersion = (\d+);", f.read()).group(1))


RULES_VERSION = rules_version()


def short_replay(seed, seconds):
    # A few seconds of the time stage: re-run for real, rejected as it never reaches the result.
    return (f"sufia-replay 1\nstage time\nseed {seed}\nseconds {seconds}\n"
            "input 30 tap 7\ninput 50 tap 8\nend\n")


def played_replay(seed, recorded):
    # The inputs of a recorded time stage on this play's seed: a whole stage of moves that
    # clear spheres and feed the pusher, so its re-run costs what a played one does (its score
    # is not claimed: the verdict is a rejection, as costly to reach as a verification).
    lines = [line for line in recorded.splitlines() if line.startswith(("seconds ", "input "))]
    return "sufia-replay 1\nstage time\nseed %d\n%s\nend\n" % (seed, "\n".join(lines))


class Front:
    def __init__(self, url):
        u = urllib.parse.urlsplit(url)
        self.host, self.port, self.tls = u.hostname, u.port or 443, u.scheme == "https"
        self.ctx = ssl._create_unverified_context() if self.tls else None  # the bed's own certificate
        self.local = threading.local()
        # What the players met on their way: failed answers by status (0: no answer), when the
        # last came (seconds since the start), and 503s that said no Retry-After.
        self.lock = threading.Lock()
        self.failures, self.last_failure, self.no_retry_after = {}, None, 0
        self.start = time.monotonic()

    def conn(self):
        c = getattr(self.local, "c", None)
        if c is None:
            if self.tls:
                c = http.client.HTTPSConnection(self.host, self.port, timeout=20, context=self.ctx)
            else:
                c = http.client.HTTPConnection(self.host, self.port, timeout=20)
            self.local.c = c
        return c

    def call(self, method, path, body=None, token=None):
        headers = {"Content-Type": "application/json"}
        if token:
            headers["Authorization"] = "Bearer " + token
        try:
            c = self.conn()
            c.request(method, path, body=None if body is None else json.dumps(body), headers=headers)
            r = c.getresponse()
            data = r.read()
            if r.getheader("Connection", "").lower() == "close":
                self.local.c = None
            try:
                return r.status, json.loads(data), r.getheader("Retry-After")
            except ValueError:
                return r.status, None, r.getheader("Retry-After")
        except (OSError, http.client.HTTPException):
            self.local.c = None
            return 0, None, None

    def retried(self, method, path, body=None, token=None, until=None, ok=(200, 201, 202)):
        """As a game client: a failure that may pass is tried again, the same request."""
        delay = 0.2
        while True:
            status, j, retry_after = self.call(method, path, body, token)
            if status in ok or (status and status < 500 and status != 429):
                return status, j
            with self.lock:
                self.failures[status] = self.failures.get(status, 0) + 1
                self.last_failure = round(time.monotonic() - self.start, 2)
                if status == 503 and not retry_after:
                    self.no_retry_after += 1
            if until and time.monotonic() > until:
                return status, j
            wait = float(retry_after) if retry_after else delay
            time.sleep(min(wait, 2.0) * (0.5 + random.random()))
            delay = min(delay * 2, 2.0)


def post(args):
    front = Front(args.front)
    recorded = open(args.inputs).read() if args.inputs else None
    accepted, refused = {}, []
    lock = threading.Lock()
    deadline = time.monotonic() + args.wait + args.results / args.rate + 60

    genuine = json.load(open(args.summary)) if args.summary else None
    made, owner, result_of = {}, {}, {}

    def prepare(i):
        status, p = front.retried("POST", "/v1/players", {}, until=deadline)
        if status != 201:
            with lock:
                refused.append(("player", status))
            return
        status, play = front.retried("POST", "/v1/plays", {"board": "time"}, p["token"], until=deadline)
        if status != 201:
            with lock:
                refused.append(("play", status))
            return
        with lock:
            made[i] = (p["token"], play["play"], int(play["seed"]))
            owner[i] = p["player"]

    def submit(i):
        if i not in made:
            return
        token, play, seed = made[i]
        if genuine:
            replay, score, state_hash = recorded, genuine["time_score"], genuine["reported_hash"]
        elif recorded:
            replay, score, state_hash = played_replay(seed, recorded), 1000 + i, "%016x" % (seed ^ i)
        else:
            replay, score, state_hash = short_replay(seed, args.replay_seconds), 1000 + i, "%016x" % (seed ^ i)
        body = {"board": "time", "play": play, "rules_version": RULES_VERSION, "score": score,
                "state_hash": state_hash, "replay": replay}
        status, r = front.retried("POST", "/v1/results", body, token, until=deadline)
        with lock:
            if status in (200, 202):
                accepted[r["result_id"]] = status
                result_of[r["result_id"]] = owner[i]
            else:
                refused.append(("result", status, (r or {}).get("error")))

    def paced(fn):
        threads = []
        t0 = time.monotonic()
        for i in range(args.results):
            t = threading.Thread(target=fn, args=(i,))
            t.start()
            threads.append(t)
            time.sleep(max(0.0, t0 + (i + 1) / args.rate - time.monotonic()))
        for t in threads:
            t.join()

    start = front.start
    if genuine:
        # A bench of whole genuine stages: every play is given the recorded replay's seed (the
        # hook writes it on the primary), so each result re-runs in full and is verified.
        paced(prepare)
        ids = ",".join(str(m[1]) for m in made.values())
        subprocess.run(args.seed_hook.replace("{seed}", str(json.load(open(args.summary))["seed"]))
                       .replace("{plays}", ids), shell=True, check=True)
        for i in made:
            made[i] = (made[i][0], made[i][1], genuine["seed"])
        start = time.monotonic()
        paced(submit)
    else:
        paced(lambda i: (prepare(i), submit(i)))
    posted = time.monotonic()
    # Every accepted result must come to a verdict; the service must know each one.
    verdicts, lost, pending = {}, [], set(accepted)
    until = time.monotonic() + args.wait
    last = posted
    while pending and time.monotonic() < until:
        for rid in sorted(pending):
            status, j, _ = front.call("GET", f"/v1/results/{rid}")
            if status == 404:
                lost.append(rid)
                pending.discard(rid)
            elif status == 200 and j["status"] != "pending":
                verdicts[j["status"]] = verdicts.get(j["status"], 0) + 1
                pending.discard(rid)
                last = time.monotonic()
        if pending:
            time.sleep(0.5)
    # A verified result never goes back: read again, it is still verified, and its player's
    # neighbourhood holds the player (whichever database the reads went to).
    vanished = 0
    for rid, status in list(accepted.items()):
        s1, j, _ = front.call("GET", f"/v1/results/{rid}")
        if s1 != 200 or j["status"] == "pending":
            vanished += 1
        elif j["status"] == "verified" and j.get("rank"):
            s2, a, _ = front.call("GET", f"/v1/boards/time/around/{result_of[rid]}?n=0")
            if s2 != 200 or not any(e.get("player") == result_of[rid] for e in a.get("entries", [])):
                vanished += 1
    if refused:
        print("refused: %s" % refused[:3], file=sys.stderr)
    print(json.dumps({"accepted": len(accepted), "refused": len(refused), "lost": len(lost), "stuck": len(pending),
                      "vanished": vanished,
                      "verdicts": verdicts, "failures": {str(k): v for k, v in front.failures.items()},
                      "last_failure_seconds": front.last_failure, "no_retry_after": front.no_retry_after,
                      "post_seconds": round(posted - start, 1),
                      "last_verdict_seconds": round(last - start, 1), "ids": sorted(accepted, key=int)}))


async def reads(args):
    """Many clients on their own kept-alive connections: a rank, then about a second of thought."""
    u = urllib.parse.urlsplit(args.front)
    ctx = ssl._create_unverified_context() if u.scheme == "https" else None
    players = [line.strip() for line in open(args.players)] if args.players else ["1"]
    latencies, errors = [], [0]
    stop_at = time.monotonic() + args.ramp + args.seconds

    measure_from = time.monotonic() + args.ramp

    async def client(k):
        # Clients arrive over the ramp (a crowd does not connect in one instant); what they
        # meet is counted from its end.
        await asyncio.sleep(random.random() * args.ramp + random.random() * args.think)
        reader = writer = None
        while time.monotonic() < stop_at:
            player = random.choice(players)
            req = (f"GET /v1/boards/time/around/{player}?n=5 HTTP/1.1\r\nHost: {u.hostname}\r\n"
                   "Connection: keep-alive\r\n\r\n").encode()
            t0 = time.monotonic()
            try:
                if writer is None:
                    reader, writer = await asyncio.wait_for(
                        asyncio.open_connection(u.hostname, u.port, ssl=ctx), 20)
                writer.write(req)
                head = await asyncio.wait_for(reader.readuntil(b"\r\n\r\n"), 20)
                length = 0
                for line in head.split(b"\r\n"):
                    if line.lower().startswith(b"content-length:"):
                        length = int(line.split(b":")[1])
                await reader.readexactly(length)
                if not head.startswith(b"HTTP/1.1 200"):
                    errors[0] += 1
                if t0 >= measure_from:
                    latencies.append(time.monotonic() - t0)
            except (OSError, asyncio.TimeoutError, asyncio.IncompleteReadError, ssl.SSLError):
                errors[0] += 1
                writer = None
            await asyncio.sleep(args.think * (0.5 + random.random()))

    await asyncio.gather(*(client(k) for k in range(args.clients)))
    took = time.monotonic() - measure_from
    latencies.sort()
    if args.latencies:
        with open(args.latencies, "w") as f:
            f.write("\n".join("%.6f" % x for x in latencies))

    def pct(p):
        return round(1000 * latencies[min(len(latencies) - 1, int(p * len(latencies)))], 1) if latencies else None

    print(json.dumps({"clients": args.clients, "requests": len(latencies), "errors": errors[0],
                      "per_second": round(len(latencies) / took, 1), "p50_ms": pct(0.5), "p99_ms": pct(0.99),
                      "max_ms": pct(1.0)}))


def main():
    ap = argparse.ArgumentParser()
    sub = ap.add_subparsers(dest="cmd", required=True)
    p = sub.add_parser("post")
    p.add_argument("--front", required=True)
    p.add_argument("--results", type=int, default=10)
    p.add_argument("--rate", type=float, default=20)
    p.add_argument("--replay-seconds", type=int, default=3)
    p.add_argument("--summary", help="with --inputs: the game's --json of that recording; each play gets its seed")
    p.add_argument("--seed-hook", help="shell command that sets the plays {plays} (ids, commas) to seed {seed}")
    p.add_argument("--inputs", help="a recorded time stage whose inputs each result replays (a whole stage's re-run)")
    p.add_argument("--wait", type=float, default=120)
    r = sub.add_parser("reads")
    r.add_argument("--front", required=True)
    r.add_argument("--clients", type=int, default=100)
    r.add_argument("--seconds", type=float, default=30)
    r.add_argument("--think", type=float, default=1.0)
    r.add_argument("--ramp", type=float, default=0, help="seconds over which the clients arrive, not measured")
    r.add_argument("--players", help="player ids to ask about, one a line")
    r.add_argument("--latencies", help="file for every latency in seconds, one a line (to merge runs)")
    args = ap.parse_args()
    if args.cmd == "post":
        post(args)
    else:
        asyncio.run(reads(args))


if __name__ == "__main__":
    sys.exit(main())
