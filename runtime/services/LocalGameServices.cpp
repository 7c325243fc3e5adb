#include "runtime/services/LocalGameServices.h"

#include <sqlite3.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>

namespace sufia {

namespace {

constexpr const char* kSchema =
    "CREATE TABLE IF NOT EXISTS leaderboard_scores ("
    " id INTEGER PRIMARY KEY,"
    " leaderboard TEXT NOT NULL,"
    " player TEXT NOT NULL,"
    " score INTEGER NOT NULL,"
    " reported_at INTEGER NOT NULL);"
    "CREATE INDEX IF NOT EXISTS leaderboard_scores_rank"
    " ON leaderboard_scores (leaderboard, score DESC, reported_at, id);";

// A prepared statement that finalises itself.
struct Statement {
    sqlite3_stmt* st = nullptr;
    Statement(sqlite3* db, const char* sql) {
        if (sqlite3_prepare_v2(db, sql, -1, &st, nullptr) != SQLITE_OK) st = nullptr;
    }
    ~Statement() { sqlite3_finalize(st); }
    Statement(const Statement&) = delete;
    Statement& operator=(const Statement&) = delete;
    explicit operator bool() const { return st != nullptr; }
};

bool bind_text(sqlite3_stmt* st, int i, std::string_view s) {
    return sqlite3_bind_text(st, i, s.data(), static_cast<int>(s.size()), SQLITE_TRANSIENT) ==
           SQLITE_OK;
}

std::int64_t wall_seconds() {
    using namespace std::chrono;
    return duration_cast<seconds>(system_clock::now().time_since_epoch()).count();
}

}  // namespace

LocalGameServices::LocalGameServices(sqlite3* db, std::string player_name,
                                     std::string screen_board, Clock clock)
    : db_(db), player_(std::move(player_name)), screen_board_(std::move(screen_board)),
      clock_(clock ? std::move(clock) : Clock(&wall_seconds)) {
    if (!db_) {
        own_db_ = sqlite3_open(":memory:", &db_) == SQLITE_OK;
        if (!own_db_) {
            sqlite3_close(db_);
            db_ = nullptr;
        }
    }
    ready_ = db_ && sqlite3_exec(db_, kSchema, nullptr, nullptr, nullptr) == SQLITE_OK;
    if (!ready_)
        std::fprintf(stderr, "sufia: the local leaderboard cannot be kept; scores are not recorded\n");
}

LocalGameServices::~LocalGameServices() {
    if (own_db_) sqlite3_close(db_);
}

void LocalGameServices::initialise(const GameServicesSetup& /*setup*/) { initialised_ = true; }

void LocalGameServices::activate() { active_ = initialised_; }

void LocalGameServices::sign_in(ServiceCallback done) {
    signed_in_ = active_ && !player_.empty();
    if (done) done(signed_in_);
}

void LocalGameServices::report_score(std::int64_t score, std::string_view leaderboard_id,
                                     ServiceCallback done) {
    const bool ok = signed_in_ && !leaderboard_id.empty() && store(score, leaderboard_id);
    if (done) done(ok);
}

bool LocalGameServices::store(std::int64_t score, std::string_view leaderboard_id) {
    if (!ready_) return false;
    Statement ins(db_,
                  "INSERT INTO leaderboard_scores (leaderboard, player, score, reported_at)"
                  " VALUES (?1, ?2, ?3, ?4)");
    return ins && bind_text(ins.st, 1, leaderboard_id) && bind_text(ins.st, 2, player_) &&
           sqlite3_bind_int64(ins.st, 3, score) == SQLITE_OK &&
           sqlite3_bind_int64(ins.st, 4, clock_()) == SQLITE_OK &&
           sqlite3_step(ins.st) == SQLITE_DONE;
}

std::vector<LeaderboardEntry> LocalGameServices::best(std::string_view leaderboard_id,
                                                      int limit) const {
    std::vector<LeaderboardEntry> rows;
    if (!ready_ || limit <= 0) return rows;
    Statement q(db_,
                "SELECT player, score, reported_at FROM leaderboard_scores WHERE leaderboard = ?1"
                " ORDER BY score DESC, reported_at ASC, id ASC LIMIT ?2");
    if (!q || !bind_text(q.st, 1, leaderboard_id) || sqlite3_bind_int(q.st, 2, limit) != SQLITE_OK)
        return rows;
    while (sqlite3_step(q.st) == SQLITE_ROW) {
        LeaderboardEntry e;
        e.rank = static_cast<int>(rows.size()) + 1;
        if (const unsigned char* p = sqlite3_column_text(q.st, 0))
            e.player = reinterpret_cast<const char*>(p);
        e.score = sqlite3_column_int64(q.st, 1);
        e.reported_at = sqlite3_column_int64(q.st, 2);
        rows.push_back(std::move(e));
    }
    return rows;
}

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
        for (const char* c = v; *c && name.size() < 32; ++c)
            if (static_cast<unsigned char>(*c) >= 0x20 && *c != 0x7f) name += *c;
        if (!name.empty()) return name;
    }
    return "Player";
}

}  // namespace sufia
