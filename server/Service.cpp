/*
 * Keeps players, plays, results, verdicts and rankings in the database. submit() stores a result
 * as pending; a worker takes it with lease(), may extend it with renew(), and ends with finish(),
 * release() or retry_later(). A verified result enters the ranking through place(), at once or, if
 * it was flagged, when decide_review() lets it. Changes to several tables share one pool_.write()
 * transaction, so the counters kept beside the rows agree with them. Plain reads take a pooled
 * connection. migrate() comes first, as it makes the tables and notes whether this process may
 * write.
 */
#include "server/Service.h"

#include <algorithm>

#include "server/Token.h"

namespace sufia::server {

namespace {
// A stored status as the enum; a text of no known status is a broken database.
ResultStatus status_of(const Value& v) {
    // A null counts as unknown too and throws.
    const auto s = v ? result_status(*v) : std::nullopt;
    if (!s) throw std::runtime_error("unexpected result status in the database");
    return *s;
}
}  // namespace


// Brings the schema up to date, or on a PostgreSQL replica just checks its version. read_only_,
// set on that path, later keeps ping() from writing.
Migrated Service::migrate() {
    auto db = pool_.get();
    if (db->dialect() == Dialect::Postgres &&
        db->query("SELECT pg_is_in_recovery() AS recovering").at(0).text("recovering") == "t") {
        // A read replica takes its tables from the primary; a process on it only reads boards,
        // and, as on the primary, not from a schema newer than this build knows.
        read_only_ = true;
        // A replica cannot be migrated from here, so the version found is reported as both `from`
        // and `to`. The check comes after read_only_ is set and throws for a newer schema.
        const int version = schema_version(*db);
        refuse_unknown_version(version);
        return {version, version};
    }
    return migrate_schema(*db);
}

std::int64_t Service::create_player(const std::string& token_hash, std::int64_t now) {
    std::int64_t id = 0;
    pool_.write([&](Sql& db) {
        // The id is made by the database and comes back from the insert itself, so no second query
        // has to find the row. A failed write rethrows out of write(), and no id is returned.
        id = db.query("INSERT INTO players(token_hash, created_at) VALUES($1, $2) RETURNING id", {token_hash, now})
                 .at(0)
                 .integer("id");
    });
    return id;
}

std::optional<std::int64_t> Service::player_by_token(const std::string& token_hash) {
    auto db = pool_.get();
    const auto rows = db->query("SELECT id FROM players WHERE token_hash = $1", {token_hash});
    if (rows.empty()) return std::nullopt;
    return rows[0].integer("id");
}

std::int64_t Service::create_play(std::int64_t player, const std::string& board, std::uint64_t seed,
                                  std::int64_t expires) {
    std::int64_t id = 0;
    pool_.write([&](Sql& db) {
        // The seed is stored as decimal text, because an unsigned 64-bit value may not fit a
        // signed column. submit_in() compares it as text as well, so both sides must use
        // std::to_string.
        id = db.query("INSERT INTO plays(player, board, seed, expires_at) VALUES($1, $2, $3, $4) RETURNING id",
                      {player, board, std::to_string(seed), expires})
                 .at(0)
                 .integer("id");
    });
    return id;
}

// Gives a player one ticket per daily board. Asking again returns the first ticket with its first
// issued_at, so the wait that submit_in() measures from it cannot be restarted or moved.
DailyTicket Service::daily_ticket(std::int64_t player, const std::string& board, std::int64_t now) {
    DailyTicket t;
    pool_.write([&](Sql& db) {
        auto made = db.query(
            "INSERT INTO daily_tickets(player, board, issued_at) VALUES($1, $2, $3) "
            "ON CONFLICT(player, board) DO NOTHING RETURNING id, issued_at",
            {player, board, now});
        // An insert that meets an existing row returns nothing, which is how a new ticket is told
        // from an old one. This must be read before `made` is filled again by the select.
        t.created = !made.empty();
        if (made.empty())
            made = db.query("SELECT id, issued_at FROM daily_tickets WHERE player = $1 AND board = $2", {player, board});
        t.id = made.at(0).integer("id");
        t.issued_at = made.at(0).integer("issued_at");
    });
    return t;
}

SubmitOutcome Service::submit(const NewResult& r, std::int64_t now) {
    // Hashed before the transaction starts, so a large replay does not hold up other writers.
    const std::string sha = sha256_hex(r.replay);
    SubmitOutcome out;
    pool_.write([&](Sql& db) { out = submit_in(db, r, sha, now); });
    return out;
}

// Checks and stores one result; it has to run inside a write transaction. Each refusal returns
// before the first insert, so it leaves nothing behind, and the one failure after it is thrown,
// which rolls the insert back.
SubmitOutcome Service::submit_in(Sql& db, const NewResult& r, const std::string& sha, std::int64_t now) {
    const bool pg = db.dialect() == Dialect::Postgres;
    const bool daily = r.board.rfind("daily-", 0) == 0;
    auto same = db.query("SELECT id FROM results WHERE player = $1 AND board = $2 AND replay_sha = $3",
                         {r.player, r.board, sha});
    // The same replay sent again gets its first result's id. This comes before the play is looked
    // at: a client that repeats a request after losing the answer would otherwise be told its play
    // is used.
    if (!same.empty()) return {Submitted::Duplicate, same[0].integer("id")};
    const std::int64_t length = r.min_wait;
    if (r.play && daily) {
        const auto t = db.query("SELECT player, board, issued_at FROM daily_tickets WHERE id = $1", {*r.play});
        if (t.empty() || t[0].integer("player") != r.player || t[0].text("board") != r.board)
            return {Submitted::UnknownPlay, 0};
        // The wait runs from the ticket's issue by the server's clock. With a min_wait of 60 and a
        // ticket issued at 1000, a result at 1059 is too soon and one at 1060 goes on. A min_wait
        // of 0 skips the test.
        if (length > 0 && now - t[0].integer("issued_at") < length) return {Submitted::TooSoon, 0};
    } else if (daily) {
        // A daily played offline carries no ticket: it is taken once the account is older than
        // the play, so a fresh account cannot post a day's play the moment it is made.
        const auto p = db.query("SELECT created_at FROM players WHERE id = $1", {r.player});
        // An unknown player counts as an account of age 0.
        const std::int64_t age = p.empty() ? 0 : now - p[0].integer("created_at");
        // The third value is the number of seconds left: a min_wait of 300 and an account 120
        // seconds old give 180.
        if (length > 0 && age < length) return {Submitted::TooEarly, 0, length - age};
    } else if (r.play) {
        // On PostgreSQL the row stays locked until commit, so of two results sent for one play the
        // second waits and then sees `result` filled. SQLite has a single writer and needs no lock
        // clause.
        const auto play = db.query(std::string("SELECT player, board, seed, expires_at, result FROM plays WHERE id = $1") +
                                       (pg ? " FOR UPDATE" : ""),
                                   {*r.play});
        // Another player's play reads as one never handed out: nothing tells them apart.
        if (play.empty() || play[0].integer("player") != r.player || play[0].text("board") != r.board)
            return {Submitted::UnknownPlay, 0};
        // Used is tested before expired, so a play that is both reads as used. A play is still
        // good in the very second it expires.
        if (!play[0].is_null("result")) return {Submitted::UsedPlay, 0};
        if (play[0].integer("expires_at") < now) return {Submitted::ExpiredPlay, 0};
        if (play[0]["seed"] != std::to_string(r.seed)) return {Submitted::WrongSeed, 0};
    }
    if (daily) {
        // The same board, score and final state are taken as the same play, even when the replay
        // text differs and so passed the hash test at the top. From its owner it is a duplicate,
        // from anyone else a copy.
        const auto owner =
            db.query("SELECT player, result_id FROM daily_plays WHERE board = $1 AND score = $2 AND state_hash = $3",
                     {r.board, r.score, r.state_hash});
        if (!owner.empty()) {
            if (owner[0].integer("player") == r.player) return {Submitted::Duplicate, owner[0].integer("result_id")};
            return {Submitted::Copied, 0};
        }
    }
    // In the order of $1 to $9 below; the monostate stands for NULL in the play column.
    std::vector<Param> values = {r.player, r.board,      std::monostate{}, std::int64_t{r.rules_version},
                                 r.score,  r.state_hash, r.replay,         sha,
                                 now};
    // A daily's r.play is an id from daily_tickets, not from plays, so it must not land in the
    // play column.
    if (r.play && !daily) values[2] = *r.play;
    const auto ins = db.query(
        "INSERT INTO results(player, board, play, rules_version, score, state_hash, replay, replay_sha, created_at) "
        "VALUES($1, $2, $3, $4, $5, $6, $7, $8, $9) RETURNING id",
        values);
    const std::int64_t id = ins.at(0).integer("id");
    // Marks the play as used, in the same transaction as the result: neither can be stored without
    // the other.
    if (r.play && !daily) db.query("UPDATE plays SET result = $1 WHERE id = $2", {id, *r.play});
    if (daily) {
        // Two accounts posting one play at the same moment: the second meets the first's row,
        // and its retry reads it as a copy.
        if (db.query("INSERT INTO daily_plays(board, score, state_hash, player, result_id) VALUES($1, $2, $3, $4, $5) "
                     "ON CONFLICT(board, score, state_hash) DO NOTHING RETURNING result_id",
                     {r.board, r.score, r.state_hash, r.player, id})
                .empty())
            throw DbConflict("the same daily play posted twice at once");
    }
    // A flagged result is still accepted and re-run. The open review is what keeps finish() from
    // ranking it.
    if (!r.inhuman.empty()) {
        db.query("INSERT INTO reviews(result_id, why, created_at) VALUES($1, $2, $3)", {id, r.inhuman, now});
        db.query(
            "INSERT INTO verdict_counts(status, n) VALUES('flagged', 1) "
            "ON CONFLICT(status) DO UPDATE SET n = verdict_counts.n + 1");
    }
    return {Submitted::Accepted, id};
}

// Reads a result with its player's entry on that board and its review, if any. The left joins keep
// the result's row when either is missing.
std::optional<ResultState> Service::result(std::int64_t id) {
    auto db = pool_.get();
    const auto rows = db->query(
        "SELECT r.player, r.status, r.board, e.result_id AS entry_result, e.score AS entry_score, v.state AS review "
        "FROM results r "
        "LEFT JOIN entries e ON e.board = r.board AND e.player = r.player "
        "LEFT JOIN reviews v ON v.result_id = r.id WHERE r.id = $1",
        {id});
    if (rows.empty()) return std::nullopt;
    const Row& row = rows[0];
    ResultState s;
    s.player = row.integer("player");
    s.status = status_of(row["status"]);
    s.held = row["review"] == to_text(ReviewState::Open);
    // A player has one entry per board, which may belong to another, better result. A verified
    // result gets a rank here only while the entry is its own.
    if (s.status == ResultStatus::Verified && !row.is_null("entry_result") && row.integer("entry_result") == id)
        s.rank = rank_of(*db, row.text("board"), row.integer("entry_score"), id);
    return s;
}

std::optional<Job> Service::lease(std::int64_t now, std::int64_t lease_seconds) {
    // A new name for each lease, not for each worker. The later calls match on it, so a worker
    // whose job was leased again cannot write over the new holder.
    const std::string name = random_hex(16);
    const std::string pick = pool_.dialect() == Dialect::Postgres
                                 ? "SELECT id FROM results WHERE status = 'pending' AND (lease_until IS NULL OR "
                                   "lease_until < $3) ORDER BY attempts, id LIMIT 1 FOR UPDATE SKIP LOCKED"
                                 : "SELECT id FROM results WHERE status = 'pending' AND (lease_until IS NULL OR "
                                   "lease_until < $3) ORDER BY attempts, id LIMIT 1";
    // The fewest attempts first, then the oldest: a job whose re-runs keep failing goes behind
    // every fresh one (and waits out its back-off), so it never holds up the queue.
    // One statement: on SQLite it runs under the database's write lock, on PostgreSQL the row
    // is locked and skipped by every other worker until this one commits.
    std::vector<Row> rows;
    // The attempt is counted when the job is taken, so a worker that dies has used one up. At time
    // 1000 with a lease of 60 seconds lease_until becomes 1060, and another worker may take the
    // job from 1061. The `pick` text uses $3 of this statement's parameters, so their order
    // matters to both.
    pool_.write([&](Sql& db) {
        rows = db.query(
            "UPDATE results SET lease_owner = $1, lease_until = $2, attempts = attempts + 1 "
            "WHERE id = (" +
                pick +
                ") AND status = 'pending' "
                "RETURNING id, player, board, rules_version, score, state_hash, replay, attempts, why",
            {name, now + lease_seconds, now});
    });
    // No row means that nothing is pending or that every pending job is leased, backing off or
    // locked by another worker.
    if (rows.empty()) return std::nullopt;
    const Row& x = rows[0];
    Job j;
    j.result_id = x.integer("id");
    j.lease = name;
    j.player = x.integer("player");
    j.board = x.text("board");
    j.rules_version = static_cast<int>(x.integer("rules_version"));
    j.score = x.integer("score");
    j.state_hash = x.text("state_hash");
    j.replay = x.text("replay");
    j.attempts = static_cast<int>(x.integer("attempts"));
    j.last_failure = x.text("why");  // while pending, `why` holds the last failure
    return j;
}

// False means the job is no longer this worker's: it was leased again or the result has been
// decided. The time is not tested, so a lease that ran out but was not taken by another can still
// be extended.
bool Service::renew(const Job& job, std::int64_t until) {
    bool kept = false;
    pool_.write([&](Sql& db) {
        kept = !db.query(
                      "UPDATE results SET lease_until = $1 WHERE id = $2 AND lease_owner = $3 AND status = 'pending' "
                      "RETURNING id",
                      {until, job.result_id, job.lease})
                    .empty();
    });
    return kept;
}

// Writes the verdict and what follows from it in one transaction. The update needs this lease and
// a pending status and clears both, so a second call for the same job changes no counter and
// returns false.
bool Service::finish(const Job& job, ResultStatus status, const std::string& why,
                     std::optional<std::int64_t> rerun_score, const std::string& rerun_hash, std::int64_t now) {
    bool written = false;
    pool_.write([&](Sql& db) {
        const std::string text(to_text(status));
        // In the order of $1 to $7; the re-run's score stays NULL unless it reached one.
        std::vector<Param> values = {text, why, std::monostate{}, rerun_hash, now, job.result_id, job.lease};
        if (rerun_score) values[2] = *rerun_score;
        const auto done = db.query(
            "UPDATE results SET status = $1, why = $2, rerun_score = $3, rerun_hash = $4, verdict_at = $5, "
            "lease_owner = NULL, lease_until = NULL WHERE id = $6 AND lease_owner = $7 AND status = 'pending' RETURNING id",
            values);
        if (done.empty()) return;  // the lease ran out and another worker has the job
        db.query(
            "INSERT INTO verdict_counts(status, n) VALUES($1, 1) "
            "ON CONFLICT(status) DO UPDATE SET n = verdict_counts.n + 1",
            {text});
        // The entry takes the claimed score; the re-run's score and hash are just recorded with
        // the verdict.
        if (status == ResultStatus::Verified) {
            // A result flagged for review waits for an operator before it is ranked.
            if (db.query("SELECT 1 FROM reviews WHERE result_id = $1 AND state = 'open'", {job.result_id}).empty())
                place(db, job.board, job.player, job.score, job.result_id);
        } else {
            // A daily claim the re-run did not bear out holds no play.
            db.query("DELETE FROM daily_plays WHERE board = $1 AND result_id = $2", {job.board, job.result_id});
        }
        written = true;
    });
    return written;
}

// Hands a job back unjudged. Taking one off attempts undoes what lease() added, so the job keeps
// its place in the queue's order; with the lease cleared it can be taken at once.
void Service::release(const Job& job) {
    pool_.write([&](Sql& db) {
        db.query(
            "UPDATE results SET lease_owner = NULL, lease_until = NULL, attempts = attempts - 1 "
            "WHERE id = $1 AND lease_owner = $2 AND status = 'pending'",
            {job.result_id, job.lease});
    });
}

// Uses lease_until without an owner as a back-off: lease() passes the job over until that time is
// past, and counts() does not show it as leased. Unlike release(), the attempt stays counted, and
// `why` reaches the next worker as last_failure.
void Service::retry_later(const Job& job, const std::string& why, std::int64_t not_before) {
    pool_.write([&](Sql& db) {
        db.query(
            "UPDATE results SET lease_owner = NULL, lease_until = $1, why = $2 "
            "WHERE id = $3 AND lease_owner = $4 AND status = 'pending'",
            {not_before, why, job.result_id, job.lease});
    });
}

// Keeps a player's best result on a board and the score counts in step with it. It must run in the
// caller's write transaction, or a rank could be worked out from counts that do not match the
// entries.
void Service::place(Sql& db, const std::string& board, std::int64_t player, std::int64_t score, std::int64_t result_id) {
    const auto added = db.query(
        "INSERT INTO entries(board, player, score, result_id) VALUES($1, $2, $3, $4) "
        "ON CONFLICT(board, player) DO NOTHING RETURNING result_id",
        {board, player, score, result_id});
    // A returned row means this is the player's first entry here, so there is no old score to take
    // out of the counts.
    if (!added.empty()) {
        bump(db, board, score, +1);
        return;
    }
    const bool pg = db.dialect() == Dialect::Postgres;
    // The lock makes two verdicts for one player take turns on PostgreSQL. Without it both could
    // read the same old score and both subtract it.
    const auto cur = db.query(std::string("SELECT score FROM entries WHERE board = $1 AND player = $2") +
                                  (pg ? " FOR UPDATE" : ""),
                              {board, player});
    const std::int64_t old = cur.at(0).integer("score");
    if (score <= old) return;  // the earlier, equal or better entry stands
    db.query("UPDATE entries SET score = $1, result_id = $2 WHERE board = $3 AND player = $4",
             {score, result_id, board, player});
    // Going from 1200 to 1500 takes one from the count at 1200 and adds one at 1500. `old` was
    // read before the update, which has already replaced it in the table.
    bump(db, board, old, -1);
    bump(db, board, score, +1);
}

// Adds `by` to the count of one exact score and to that of its bucket. rank_of() adds up both
// tables, so entries must not change without a call here. A count that falls to 0 keeps its row,
// which adds nothing to the sums.
void Service::bump(Sql& db, const std::string& board, std::int64_t score, int by) {
    db.query(
        "INSERT INTO score_counts(board, score, n) VALUES($1, $2, $3) "
        "ON CONFLICT(board, score) DO UPDATE SET n = score_counts.n + $3",
        {board, score, std::int64_t{by}});
    db.query(
        "INSERT INTO score_buckets(board, bucket, n) VALUES($1, $2, $3) "
        "ON CONFLICT(board, bucket) DO UPDATE SET n = score_buckets.n + $3",
        {board, score / kBucket, std::int64_t{by}});
}

namespace {
// The rank of an entry (board $1, score $2, result $3): the entries in higher buckets of
// scores, those above it in its own bucket, and the ties with an earlier result.
const char* const kRankSql =
    "1 + (SELECT COALESCE(SUM(n), 0) FROM score_buckets WHERE board = $1 AND bucket > $4) "
    "+ (SELECT COALESCE(SUM(n), 0) FROM score_counts WHERE board = $1 AND score > $2 AND score < $5) "
    "+ (SELECT COUNT(*) FROM entries WHERE board = $1 AND score = $2 AND result_id < $3)";
}  // namespace

// Works out a rank without reading every better entry. With 3 entries in higher buckets, 2 better
// ones in its own bucket and 1 earlier tie, the rank is 1 + 3 + 2 + 1 = 7.
std::int64_t Service::rank_of(Sql& db, const std::string& board, std::int64_t score, std::int64_t result_id) {
    const std::int64_t bucket = score / kBucket;
    // The last parameter is the first score of the next bucket. Being excluded, it keeps scores
    // already summed by bucket from being counted twice.
    return db
        .query(std::string("SELECT ") + kRankSql + " AS rank", {board, score, result_id, bucket, (bucket + 1) * kBucket})
        .at(0)
        .integer("rank");
}

namespace {
// The last member is left empty here; the caller gives the rank, as the row does not hold it.
Entry entry_of(const Row& r, std::int64_t rank) {
    return Entry{rank, r.integer("player"), r.integer("score"), r.integer("result_id"), {}};
}
}  // namespace

// Takes the ranks from the row positions, starting at 1. That agrees with rank_of() because the
// order is the same: higher score first, then the earlier result.
std::vector<Entry> Service::top(const std::string& board, int n) {
    auto db = pool_.get();
    const auto rows = db->query(
        "SELECT player, score, result_id FROM entries WHERE board = $1 "
        "ORDER BY score DESC, result_id ASC LIMIT $2",
        {board, std::int64_t{n}});
    std::vector<Entry> out;
    for (std::size_t i = 0; i < rows.size(); ++i) out.push_back(entry_of(rows[i], static_cast<std::int64_t>(i + 1)));
    return out;
}

// Returns up to n entries above the player, the player, and up to n below, best first; nullopt
// when the player has no entry on the board.
std::optional<std::vector<Entry>> Service::around(const std::string& board, std::int64_t player, int n) {
    auto db = pool_.get();
    const auto me = db->query("SELECT player, score, result_id FROM entries WHERE board = $1 AND player = $2",
                              {board, player});
    if (me.empty()) return std::nullopt;
    const std::int64_t score = me[0].integer("score"), id = me[0].integer("result_id");
    const std::int64_t rank = rank_of(*db, board, score, id);
    const std::int64_t want = n;
    // Each side is two index ranges, the ties on this score and the scores beyond it, read
    // in one statement; the nearest `want` of them are the side's entries.
    auto above = db->query(
        "SELECT * FROM (SELECT player, score, result_id FROM entries WHERE board = $1 AND score = $2 AND result_id < $3 "
        "ORDER BY result_id DESC LIMIT $4) AS ties UNION ALL SELECT * FROM (SELECT player, score, result_id FROM entries "
        "WHERE board = $1 AND score > $2 ORDER BY score ASC, result_id DESC LIMIT $4) AS higher",
        {board, score, id, want});
    // Each half has its own limit, as either could fill the side alone; together they may bring
    // twice `want`. UNION ALL promises no order, so the rows are sorted before they are cut.
    auto below = db->query(
        "SELECT * FROM (SELECT player, score, result_id FROM entries WHERE board = $1 AND score = $2 AND result_id > $3 "
        "ORDER BY result_id ASC LIMIT $4) AS ties UNION ALL SELECT * FROM (SELECT player, score, result_id FROM entries "
        "WHERE board = $1 AND score < $2 ORDER BY score DESC, result_id ASC LIMIT $4) AS lower",
        {board, score, id, want});
    auto key = [](const Row& r) { return std::pair{r.integer("score"), r.integer("result_id")}; };
    // Nearest first: above, the lowest score then the latest result; below, the reverse.
    std::sort(above.begin(), above.end(), [&](const Row& a, const Row& b) {
        const auto ka = key(a), kb = key(b);
        return ka.first != kb.first ? ka.first < kb.first : ka.second > kb.second;
    });
    std::sort(below.begin(), below.end(), [&](const Row& a, const Row& b) {
        const auto ka = key(a), kb = key(b);
        return ka.first != kb.first ? ka.first > kb.first : ka.second < kb.second;
    });
    // Cut after sorting, so the rows dropped are the ones farthest from the player.
    if (static_cast<std::int64_t>(above.size()) > want) above.resize(static_cast<std::size_t>(want));
    if (static_cast<std::int64_t>(below.size()) > want) below.resize(static_cast<std::size_t>(want));
    std::vector<Entry> out;
    // `above` is nearest first, so it is walked backwards to give the best first. For rank 10 with
    // two entries above, i = 1 gets rank 8 and i = 0 gets rank 9.
    for (std::size_t i = above.size(); i-- > 0;)
        out.push_back(entry_of(above[i], rank - static_cast<std::int64_t>(i) - 1));
    out.push_back(entry_of(me[0], rank));
    for (std::size_t i = 0; i < below.size(); ++i)
        out.push_back(entry_of(below[i], rank + static_cast<std::int64_t>(i) + 1));
    return out;
}

std::int64_t Service::queue_length() {
    auto db = pool_.get();
    return db->query("SELECT COUNT(*) AS n FROM results WHERE status = 'pending'").at(0).integer("n");
}

Counts Service::counts(std::int64_t now) {
    auto db = pool_.get();
    Counts c;
    // `sql` is joined into the statement as it is, so it must be fixed text; values go through
    // params.
    auto count = [&](const std::string& sql, const std::vector<Param>& params = {}) {
        return db->query("SELECT COUNT(*) AS n FROM " + sql, params).at(0).integer("n");
    };
    c.queue = count("results WHERE status = 'pending'");
    // Leases that ran out are left out, though their owner is still set until the job is taken
    // again. They remain part of the queue count, as does every leased job.
    c.leased = count("results WHERE status = 'pending' AND lease_owner IS NOT NULL AND lease_until >= $1", {now});
    for (const auto& row : db->query("SELECT status, n FROM verdict_counts")) {
        // "flagged" counts results sent for review; a row of no known kind is not a verdict.
        const std::string kind = row.text("status");
        if (kind == "flagged") c.flagged = row.integer("n");
        else if (const auto verdict = result_status(kind); verdict && *verdict != ResultStatus::Pending)
            c.verdicts[*verdict] = row.integer("n");
    }
    c.reviews_open = count("reviews WHERE state = 'open'");
    c.last_minute = count("results WHERE verdict_at IS NOT NULL AND verdict_at >= $1", {now - 60});
    return c;
}

// Throws when the database cannot be read or, outside a replica, written; healthy() turns that
// into its answer.
void Service::ping(std::int64_t now) {
    {
        // The block gives the connection back before the write below, so none is held while
        // waiting in write().
        auto db = pool_.get();
        db->query("SELECT 1");
    }
    // A full disk or a database that turned read-only answers reads but not writes. (A
    // process on a read replica serves board reads only and writes nothing.)
    if (read_only_) return;
    // One row is written over each time, so the table does not grow with the checks.
    pool_.write([&](Sql& db) {
        db.query("INSERT INTO health(id, at) VALUES(1, $1) ON CONFLICT(id) DO UPDATE SET at = $1", {now});
    });
}

// Lists open reviews by result id, the lowest first, up to `limit`.
std::vector<Review> Service::open_reviews(int limit) {
    auto db = pool_.get();
    std::vector<Review> out;
    for (const auto& row :
         db->query("SELECT v.result_id, r.player, r.board, r.score, r.status, v.why, v.created_at FROM reviews v "
                   "JOIN results r ON r.id = v.result_id WHERE v.state = 'open' ORDER BY v.result_id LIMIT $1",
                   {std::int64_t{limit}}))
        out.push_back(Review{row.integer("result_id"), row.integer("player"), row.integer("score"),
                             row.integer("created_at"), row.text("board"), status_of(row["status"]), row.text("why")});
    return out;
}

// Closes an open review and carries out the decision in the same transaction. Done means that the
// review was closed, even if the result's status left nothing more to change.
ReviewDone Service::decide_review(std::int64_t result_id, bool rank, std::int64_t now) {
    ReviewDone done = ReviewDone::NoSuchReview;
    pool_.write([&](Sql& db) {
        // The update both tests and closes the review: of two operators deciding at once, one gets
        // the row back and the other gets NoSuchReview.
        if (db.query("UPDATE reviews SET state = $1 WHERE result_id = $2 AND state = 'open' RETURNING result_id",
                     {std::string(to_text(rank ? ReviewState::Ranked : ReviewState::Rejected)), result_id})
                .empty())
            return;
        done = ReviewDone::Done;
        const auto r = db.query("SELECT player, board, score, status FROM results WHERE id = $1", {result_id});
        if (r.empty()) return;
        const Row& res = r[0];
        // A status of no known kind (a row edited by hand) is neither verified nor pending.
        const auto status = result_status(res.text("status"));
        const std::string board = res.text("board");
        if (rank) {
            // Still pending: its verdict ranks it, as the review is closed.
            if (status == ResultStatus::Verified)
                place(db, board, res.integer("player"), res.integer("score"), result_id);
            return;
        }
        // A result its re-run has already turned down keeps its verdict, and is not counted as
        // rejected a second time.
        if (status != ResultStatus::Verified && status != ResultStatus::Pending) return;
        // With the status no longer pending, a worker still re-running this result finds that
        // renew() and finish() return false. No entry has to be removed, since finish() ranks
        // nothing while its review is open.
        db.query(
            "UPDATE results SET status = 'rejected', why = 'rejected on review', verdict_at = $1, lease_owner = NULL, "
            "lease_until = NULL WHERE id = $2",
            {now, result_id});
        // Frees this score and state on the daily board, so a later result with the same ones is
        // no longer refused as a copy.
        db.query("DELETE FROM daily_plays WHERE board = $1 AND result_id = $2", {board, result_id});
        // A verified result was counted by finish(), so it moves from one count to the other. A
        // pending one was in neither and is just added to the rejected.
        if (status == ResultStatus::Verified) db.query("UPDATE verdict_counts SET n = n - 1 WHERE status = 'verified'");
        db.query(
            "INSERT INTO verdict_counts(status, n) VALUES('rejected', 1) "
            "ON CONFLICT(status) DO UPDATE SET n = verdict_counts.n + 1");
    });
    return done;
}

}  // namespace sufia::server
