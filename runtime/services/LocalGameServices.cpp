/*
 * Keeps scores, daily bests and their replays in SQLite and answers the questions the game and a
 * replay checker ask of them. Reports are accepted after initialise(), activate() and a successful
 * sign_in(), in that order. report_score() then routes each result to the time board or the daily
 * board, stores its replay in the same savepoint and remembers it for last_standing(). Replays
 * start out unchecked; next_unchecked() hands them out and set_verdict() records the finding,
 * which the board queries and the standing read back. If the tables cannot be made, ready_ stays
 * false, storing fails and the queries come back empty.
 */
#include "runtime/services/LocalGameServices.h"

#include <sqlite3.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>

#include "runtime/store/Blob.h"
#include "runtime/store/Statement.h"

namespace sufia {

namespace {

// Runs at each construction, so every statement has to tolerate tables that exist already; a
// changed column here would not reach an existing database. The index follows the sort order of
// best(). Nothing in the schema links entry_id to its score row, which is why the readers join and
// drop replays whose entry is gone.
constexpr const char* kSchema =
    "CREATE TABLE IF NOT EXISTS leaderboard_scores ("
    " id INTEGER PRIMARY KEY,"
    " leaderboard TEXT NOT NULL,"
    " player TEXT NOT NULL,"
    " score INTEGER NOT NULL,"
    " reported_at INTEGER NOT NULL);"
    "CREATE INDEX IF NOT EXISTS leaderboard_scores_rank"
    " ON leaderboard_scores (leaderboard, score DESC, reported_at, id);"
    // The daily stage: each player's best of each UTC day.
    "CREATE TABLE IF NOT EXISTS daily_scores ("
    " id INTEGER PRIMARY KEY,"
    " day TEXT NOT NULL,"
    " player TEXT NOT NULL,"
    " score INTEGER NOT NULL,"
    " reported_at INTEGER NOT NULL,"
    " UNIQUE (day, player));"
    // The replay of each time-stage result (board 'time': a leaderboard_scores row; 'daily':
    // a daily_scores row), and what the verifier found of it.
    "CREATE TABLE IF NOT EXISTS score_replays ("
    " id INTEGER PRIMARY KEY,"
    " board TEXT NOT NULL,"
    " entry_id INTEGER NOT NULL,"
    " rules_version INTEGER NOT NULL,"
    " state_hash TEXT NOT NULL,"
    " replay TEXT NOT NULL,"
    " verdict TEXT NOT NULL DEFAULT 'unchecked',"
    " UNIQUE (board, entry_id));";

// The explicit length lets s be a view without a terminator, and SQLITE_TRANSIENT makes SQLite
// take its own copy, so s may go away before the statement is stepped.
bool bind_text(sqlite3_stmt* st, int i, std::string_view s) {
    return sqlite3_bind_text(st, i, s.data(), static_cast<int>(s.size()), SQLITE_TRANSIENT) == SQLITE_OK;
}

std::int64_t wall_seconds() {
    using namespace std::chrono;
    return duration_cast<seconds>(system_clock::now().time_since_epoch()).count();
}

// The replays of results still on a board, with their scores and, for the daily's, their days;
// read by replay_row.
constexpr const char* kReplayRows =
    "SELECT r.id, r.board, COALESCE(s.score, d.score), r.rules_version, r.replay, r.state_hash, r.verdict, d.day"
    " FROM score_replays r"
    " LEFT JOIN leaderboard_scores s ON r.board = 'time' AND s.id = r.entry_id"
    " LEFT JOIN daily_scores d ON r.board = 'daily' AND d.id = r.entry_id"
    " WHERE (s.id IS NOT NULL OR d.id IS NOT NULL)";

// Column numbers follow the select list of kReplayRows and must change with it. A NULL becomes an
// empty string, which is how a time-board replay ends up with no day.
StoredReplay replay_row(sqlite3_stmt* st) {
    auto text = [st](int col) {
        const unsigned char* p = sqlite3_column_text(st, col);
        return p ? std::string(reinterpret_cast<const char*>(p)) : std::string();
    };
    StoredReplay r;
    r.id = sqlite3_column_int64(st, 0);
    r.board = text(1);
    r.score = sqlite3_column_int64(st, 2);
    r.rules_version = sqlite3_column_int(st, 3);
    r.replay = text(4);
    r.state_hash = text(5);
    r.verdict = text(6);
    r.day = text(7);
    return r;
}

}  // namespace

LocalGameServices::LocalGameServices(Database db, std::string player_name, std::string screen_board, Clock clock)
    : db_(std::move(db)), player_(std::move(player_name)), screen_board_(std::move(screen_board)),
      clock_(clock ? std::move(clock) : Clock(&wall_seconds)) {
    // An empty handle is replaced so that the schema and later statements have a database to run
    // on.
    if (!db_) db_ = Database::memory();
    ready_ = db_.exec(kSchema);
    if (!ready_) std::fprintf(stderr, "sufia: the local leaderboard cannot be kept; scores are not recorded\n");
}

LocalGameServices::~LocalGameServices() = default;

void LocalGameServices::initialise(const GameServicesSetup& /*setup*/) { initialised_ = true; }

// Calling this before initialise() leaves the service inactive, and sign_in() then reports
// failure.
void LocalGameServices::activate() { active_ = initialised_; }

void LocalGameServices::sign_in(ServiceCallback done) {
    signed_in_ = active_ && !player_.empty();
    if (done) done(signed_in_);
}

// Refuses a report without a sign-in, a leaderboard id or working tables. A run that carries a day
// goes to the daily board, where leaderboard_id plays no further part; anything else is filed
// under leaderboard_id, with or without a run.
void LocalGameServices::report_score(std::int64_t score, std::string_view leaderboard_id, ServiceCallback done) {
    bool ok = signed_in_ && !leaderboard_id.empty() && ready_;
    last_.reset();  // a refused report stands nowhere
    // The one place a report's record is taken: a signed-in player's report has one (while a
    // run source is set), even when the local tables cannot keep it, since the sink may.
    const std::optional<RunRecord> run = signed_in_ && run_source_ ? run_source_() : std::nullopt;
    if (ok && run && !run->daily_day.empty()) {
        ok = store_daily(score, *run);
        // last_daily_id_ is 0 here when an earlier best of the day was kept, so this report has a
        // score but no entry of its own.
        if (ok) last_ = LastReport{"daily", run->daily_day, score, last_daily_id_};
    } else if (ok) {
        // The score and its replay land together or not at all.
        db_.exec("SAVEPOINT report");
        ok = store(score, leaderboard_id);
        // Has to be read before store_replay(), whose own insert would replace the id.
        const std::int64_t entry = db_.last_insert_id();
        ok = ok && (!run || store_replay("time", entry, *run));
        // ROLLBACK TO undoes the changes but leaves the savepoint open, so a RELEASE must follow
        // it as well.
        db_.exec(ok ? "RELEASE report" : "ROLLBACK TO report; RELEASE report");
        if (ok) last_ = LastReport{"time", std::string(leaderboard_id), score, entry};
    }
    if (ok) ++reports_taken_;
    // The sink hears of the run even when ok is false, and after the savepoint is closed, so what
    // it does is not part of that transaction.
    if (run && result_sink_) result_sink_(score, *run);
    if (done) done(ok);
}

// Keeps one row per player and day. With 500 stored, a report of 400 or 500 returns true and
// changes nothing, while 600 overwrites the row and its replay. True therefore means the report
// was handled, not that it was written; last_daily_id_ tells the two apart.
bool LocalGameServices::store_daily(std::int64_t score, const RunRecord& run) {
    Statement old(db_, "SELECT id, score FROM daily_scores WHERE day = ?1 AND player = ?2");
    if (!old || !bind_text(old.st, 1, run.daily_day) || !bind_text(old.st, 2, player_)) return false;
    const bool have = sqlite3_step(old.st) == SQLITE_ROW;
    const std::int64_t old_id = have ? sqlite3_column_int64(old.st, 0) : 0;
    last_daily_id_ = 0;
    if (have && sqlite3_column_int64(old.st, 1) >= score) return true;  // the day's best stays
    db_.exec("SAVEPOINT daily");
    bool ok;
    // Updating in place keeps the row's id, so the replay stored below collides with the old one
    // on (board, entry_id) and replaces it.
    if (have) {
        Statement up(db_, "UPDATE daily_scores SET score = ?1, reported_at = ?2 WHERE id = ?3");
        ok = up && sqlite3_bind_int64(up.st, 1, score) == SQLITE_OK &&
             sqlite3_bind_int64(up.st, 2, clock_()) == SQLITE_OK && sqlite3_bind_int64(up.st, 3, old_id) == SQLITE_OK &&
             sqlite3_step(up.st) == SQLITE_DONE;
    } else {
        Statement ins(db_, "INSERT INTO daily_scores (day, player, score, reported_at) VALUES (?1, ?2, ?3, ?4)");
        ok = ins && bind_text(ins.st, 1, run.daily_day) && bind_text(ins.st, 2, player_) &&
             sqlite3_bind_int64(ins.st, 3, score) == SQLITE_OK &&
             sqlite3_bind_int64(ins.st, 4, clock_()) == SQLITE_OK && sqlite3_step(ins.st) == SQLITE_DONE;
    }
    // An UPDATE does not set the last insert id, so the known id is used in that case.
    const std::int64_t entry = have ? old_id : db_.last_insert_id();
    ok = ok && store_replay("daily", entry, run);
    if (ok) last_daily_id_ = entry;
    db_.exec(ok ? "RELEASE daily" : "ROLLBACK TO daily; RELEASE daily");
    return ok;
}

// Replacing removes the earlier replay of the same entry together with its verdict, so a verdict
// given to an old run cannot carry over to a new one. The replacement gets a new id.
bool LocalGameServices::store_replay(std::string_view board, std::int64_t entry_id, const RunRecord& run) {
    Statement ins(db_,
                  "INSERT OR REPLACE INTO score_replays (board, entry_id, rules_version, state_hash, replay, verdict)"
                  " VALUES (?1, ?2, ?3, ?4, ?5, 'unchecked')");
    return ins && bind_text(ins.st, 1, board) && sqlite3_bind_int64(ins.st, 2, entry_id) == SQLITE_OK &&
           sqlite3_bind_int(ins.st, 3, run.rules_version) == SQLITE_OK && bind_text(ins.st, 4, run.state_hash) &&
           bind_text(ins.st, 5, run.replay) && sqlite3_step(ins.st) == SQLITE_DONE;
}

// Works out the place of the last accepted report at the time of the call, so later results can
// move it. Without such a report, or when the query fails, known is not set.
Standing LocalGameServices::last_standing() const {
    Standing s;
    if (!last_ || !ready_) return s;
    const LastReport& l = *last_;
    s.score = l.score;
    const bool daily = l.board == "daily";
    // On equal scores the earlier report ranks first, as on the board's screen.
    Statement q(db_, daily ? "SELECT (SELECT COUNT(*) FROM daily_scores WHERE day = ?1),"
                             " (SELECT MAX(score) FROM daily_scores WHERE day = ?1 AND player = ?2),"
                             " (SELECT COUNT(*) FROM daily_scores WHERE day = ?1 AND score > ?3)"
                           : "SELECT (SELECT COUNT(*) FROM leaderboard_scores WHERE leaderboard = ?1),"
                             " (SELECT MAX(score) FROM leaderboard_scores WHERE leaderboard = ?1 AND player = ?2),"
                             " (SELECT COUNT(*) FROM leaderboard_scores WHERE leaderboard = ?1"
                             "  AND (score > ?3 OR (score = ?3 AND id < ?4)))");
    // The daily query has no ?4, and binding a parameter that does not exist fails, so that bind
    // is skipped for it.
    if (!q || !bind_text(q.st, 1, l.key) || !bind_text(q.st, 2, player_) ||
        sqlite3_bind_int64(q.st, 3, l.score) != SQLITE_OK ||
        (!daily && sqlite3_bind_int64(q.st, 4, l.entry_id) != SQLITE_OK) || sqlite3_step(q.st) != SQLITE_ROW)
        return s;
    s.known = true;
    s.entries = sqlite3_column_int(q.st, 0);
    // MAX over no rows is NULL, which SQLite reads as 0; taking the larger value keeps best from
    // falling below the score just reported.
    s.best = std::max<std::int64_t>(sqlite3_column_int64(q.st, 1), l.score);
    // The query counts the entries ahead. On the time board with 900, 700 and a later 700 just
    // reported, two are ahead and the rank is 3.
    s.rank = sqlite3_column_int(q.st, 2) + 1;
    Statement v(db_, "SELECT verdict FROM score_replays WHERE board = ?1 AND entry_id = ?2");
    // Entry id 0 marks a daily result that did not replace the best; the lookup is skipped so that
    // the verdict on the older run is not shown for this one.
    if (l.entry_id && v && bind_text(v.st, 1, l.board) && sqlite3_bind_int64(v.st, 2, l.entry_id) == SQLITE_OK &&
        sqlite3_step(v.st) == SQLITE_ROW) {
        const std::string verdict = reinterpret_cast<const char*>(sqlite3_column_text(v.st, 0));
        s.check = verdict == "verified"    ? Standing::Check::Verified
                  : verdict == "rejected"  ? Standing::Check::Rejected
                  : verdict == "unchecked" ? Standing::Check::Pending
                                           : Standing::Check::None;
    }
    return s;
}

// Loads the full text of every replay; replay_ids() gives the ids alone, and replay_entry() a row
// without its text.
std::vector<StoredReplay> LocalGameServices::replays() const {
    std::vector<StoredReplay> out;
    if (!ready_) return out;
    Statement q(db_, (std::string(kReplayRows) + " ORDER BY r.id").c_str());
    while (q && sqlite3_step(q.st) == SQLITE_ROW) out.push_back(replay_row(q.st));
    return out;
}

// The joins and the condition repeat those of kReplayRows and must stay in step, or ids would be
// listed that replay() cannot find.
std::vector<std::int64_t> LocalGameServices::replay_ids() const {
    std::vector<std::int64_t> out;
    if (!ready_) return out;
    Statement q(db_,
                "SELECT r.id FROM score_replays r"
                " LEFT JOIN leaderboard_scores s ON r.board = 'time' AND s.id = r.entry_id"
                " LEFT JOIN daily_scores d ON r.board = 'daily' AND d.id = r.entry_id"
                " WHERE s.id IS NOT NULL OR d.id IS NOT NULL ORDER BY r.id");
    while (q && sqlite3_step(q.st) == SQLITE_ROW) out.push_back(sqlite3_column_int64(q.st, 0));
    return out;
}

// too_large separates the two empty answers: true means the replay exceeds max_bytes, false that
// there was none to read. A replay of exactly max_bytes is still returned.
std::optional<StoredReplay> LocalGameServices::replay(std::int64_t id, std::size_t max_bytes, bool& too_large) const {
    too_large = false;
    if (!ready_) return std::nullopt;
    // The replay's size from its row's header first (id is the row): a huge one is never read.
    const std::int64_t size = Blob(db_, "score_replays", "replay", id, false).bytes();
    if (size > static_cast<std::int64_t>(max_bytes)) {
        too_large = true;
        return std::nullopt;
    }
    // The condition can be appended because the OR in kReplayRows stands in parentheses; without
    // them AND would bind to its second half alone.
    Statement q(db_, (std::string(kReplayRows) + " AND r.id = ?1").c_str());
    if (!q || sqlite3_bind_int64(q.st, 1, id) != SQLITE_OK || sqlite3_step(q.st) != SQLITE_ROW) return std::nullopt;
    return replay_row(q.st);
}

std::optional<StoredReplay> LocalGameServices::replay_entry(std::int64_t id) const {
    if (!ready_) return std::nullopt;
    std::string sql = std::string(kReplayRows) + " AND r.id = ?1";
    // Swaps the nine characters "r.replay," for an empty literal, so the columns keep the
    // positions replay_row() expects. The select list must keep that exact spelling: if it is not
    // found, replace() throws.
    sql.replace(sql.find("r.replay,"), 9, "'',");
    Statement q(db_, sql.c_str());
    if (!q || sqlite3_bind_int64(q.st, 1, id) != SQLITE_OK || sqlite3_step(q.st) != SQLITE_ROW) return std::nullopt;
    return replay_row(q.st);
}

// Hands out the newest unchecked replay without marking it, so the same one comes back until
// set_verdict() is called. If id 7 is too large and id 5 fits, 7 is rejected and 5 returned.
std::optional<StoredReplay> LocalGameServices::next_unchecked(std::size_t max_bytes) {
    if (!ready_) return std::nullopt;
    for (;;) {
        Statement q(db_,
                    "SELECT r.id FROM score_replays r"
                    " LEFT JOIN leaderboard_scores s ON r.board = 'time' AND s.id = r.entry_id"
                    " LEFT JOIN daily_scores d ON r.board = 'daily' AND d.id = r.entry_id"
                    " WHERE r.verdict = 'unchecked' AND (s.id IS NOT NULL OR d.id IS NOT NULL) ORDER BY r.id DESC LIMIT 1");
        if (!q || sqlite3_step(q.st) != SQLITE_ROW) return std::nullopt;
        const std::int64_t id = sqlite3_column_int64(q.st, 0);
        bool too_large = false;
        if (auto r = replay(id, max_bytes, too_large)) return r;
        // Too large to read: it can never be checked, so it is rejected unread.
        if (!too_large || !set_verdict(id, "rejected")) return std::nullopt;
    }
}

// Fails for an id that matches no row, which the change count reveals, as an UPDATE that matches
// nothing still finishes normally. The word is stored as given; last_standing() reads one it does
// not know as no check.
bool LocalGameServices::set_verdict(std::int64_t replay_id, std::string_view verdict) {
    if (!ready_) return false;
    Statement up(db_, "UPDATE score_replays SET verdict = ?1 WHERE id = ?2");
    return up && bind_text(up.st, 1, verdict) && sqlite3_bind_int64(up.st, 2, replay_id) == SQLITE_OK &&
           sqlite3_step(up.st) == SQLITE_DONE && db_.changes() == 1;
}

// Adds a row for each report, so a player can hold several places on this board, unlike on the
// daily one.
bool LocalGameServices::store(std::int64_t score, std::string_view leaderboard_id) {
    if (!ready_) return false;
    Statement ins(db_,
                  "INSERT INTO leaderboard_scores (leaderboard, player, score, reported_at)"
                  " VALUES (?1, ?2, ?3, ?4)");
    return ins && bind_text(ins.st, 1, leaderboard_id) && bind_text(ins.st, 2, player_) &&
           sqlite3_bind_int64(ins.st, 3, score) == SQLITE_OK && sqlite3_bind_int64(ins.st, 4, clock_()) == SQLITE_OK &&
           sqlite3_step(ins.st) == SQLITE_DONE;
}

// IS turns the NULL of a score without a replay into 0 where = would give NULL. A score joins at
// most one replay, because (board, entry_id) is unique, so no score is listed twice.
std::vector<LeaderboardEntry> LocalGameServices::best(std::string_view leaderboard_id, int limit) const {
    std::vector<LeaderboardEntry> rows;
    if (!ready_ || limit <= 0) return rows;
    // A score counts as verified only when its replay re-ran to it under these rules.
    Statement q(db_,
                "SELECT s.player, s.score, s.reported_at, r.verdict IS 'verified', s.id FROM leaderboard_scores s"
                " LEFT JOIN score_replays r ON r.board = 'time' AND r.entry_id = s.id"
                " WHERE s.leaderboard = ?1 ORDER BY s.score DESC, s.reported_at ASC, s.id ASC LIMIT ?2");
    if (!q || !bind_text(q.st, 1, leaderboard_id) || sqlite3_bind_int(q.st, 2, limit) != SQLITE_OK) return rows;
    // The local vector hides the method of the same name, hence this->.
    return this->rows(q.st);
}

std::vector<LeaderboardEntry> LocalGameServices::best_daily(std::string_view day, int limit) const {
    if (!ready_ || limit <= 0) return {};
    Statement q(db_,
                "SELECT d.player, d.score, d.reported_at, r.verdict IS 'verified', d.id FROM daily_scores d"
                " LEFT JOIN score_replays r ON r.board = 'daily' AND r.entry_id = d.id"
                " WHERE d.day = ?1 ORDER BY d.score DESC, d.reported_at ASC, d.id ASC LIMIT ?2");
    if (!q || !bind_text(q.st, 1, day) || sqlite3_bind_int(q.st, 2, limit) != SQLITE_OK) return {};
    return rows(q.st);
}

// Expects a bound statement not yet stepped, with player, score, time, verified and id in that
// order. Ranks come from the position in the result, so equal scores still get different ranks.
std::vector<LeaderboardEntry> LocalGameServices::rows(sqlite3_stmt* st) const {
    std::vector<LeaderboardEntry> rows;
    while (sqlite3_step(st) == SQLITE_ROW) {
        LeaderboardEntry e;
        e.rank = static_cast<int>(rows.size()) + 1;
        if (const unsigned char* p = sqlite3_column_text(st, 0)) e.player = reinterpret_cast<const char*>(p);
        e.score = sqlite3_column_int64(st, 1);
        e.reported_at = sqlite3_column_int64(st, 2);
        e.verified = sqlite3_column_int(st, 3) != 0;
        e.id = sqlite3_column_int64(st, 4);
        rows.push_back(std::move(e));
    }
    return rows;
}

// Takes a snapshot of the top ten; later reports appear when this is called again. The screen
// opens even when there are no rows.
void LocalGameServices::show_leaderboard() {
    screen_rows_ = best(screen_board_, 10);
    screen_open_ = true;
}

std::string LocalGameServices::local_player_name() {
    for (const char* var : {"USER", "LOGNAME"}) {
        const char* v = std::getenv(var);
        if (!v) continue;
        // Shown on the leaderboard screen: no control characters, a short name.
        std::string name;
        // The cast matters where char is signed: bytes above 0x7f would compare as negative and
        // non-ASCII names would lose their letters. The limit counts the bytes kept, not those
        // skipped.
        for (const char* c = v; *c && name.size() < 32; ++c)
            if (static_cast<unsigned char>(*c) >= 0x20 && *c != 0x7f) name += *c;
        // A variable holding nothing printable counts as unset and the next one is tried. The
        // result is not empty in any case, which sign_in() requires of a player name.
        if (!name.empty()) return name;
    }
    return "Player";
}

}  // namespace sufia
