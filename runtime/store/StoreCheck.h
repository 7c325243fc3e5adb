#pragma once
// Whether an open save database can be used: read as a database, whole (an integrity check
// that also compares every index with its table), with the table of stored integers in the
// shape the store uses, and, when writable, taking a write (made in a transaction and rolled
// back). A missing table is made, so a fresh file comes out ready.
//
// A save is outside input: every connection to one is guarded (guard_connection) with
// SQLite's defensive configuration (no triggers fire, no views run, the schema cannot be
// written by statements, functions of the file's schema must be harmless, no extensions), and
// a save whose schema holds anything the game does not make (a trigger, a view, a table or
// index of another program) is refused. Every check runs under a time budget, and every
// statement ends when the game is asked to stop (StopSignal.h), through SQLite's progress
// handler: no file can hold the game at start-up.

#include <string>

struct sqlite3;

namespace sufia {

struct StoreCheck {
    enum class Verdict {
        good,
        busy,        // another connection holds a lock past the busy timeout
        unreadable,  // not a database, or its schema cannot be read
        unusable,    // reads, but is damaged, read-only, of the wrong shape or out of space
        stopped,     // the check ran out of time, or the game was asked to stop: not read
    };
    Verdict verdict = Verdict::good;
    std::string why;  // short, for the player
};

inline constexpr int kCheckBudgetMs = 10'000;
StoreCheck check_store(sqlite3* db, bool writable, int budget_ms = kCheckBudgetMs);

// The defensive configuration above, and a progress handler that ends any statement once the
// game is asked to stop. For every connection to a save, and to a copy of one.
void guard_connection(sqlite3* db);

// Waits up to timeout_ms for another connection's lock, in short sleeps that look at the stop
// request: a game asked to stop waits half a second at most (SQLite's own busy timeout sleeps
// on regardless).
void wait_for_locks(sqlite3* db, int timeout_ms);

// Drops from a copy of a save every object the game does not make; false when one cannot go.
bool drop_foreign_objects(sqlite3* db);

// The tables the game makes in a save (the store's, the field's, the leaderboard's, the online
// account, its name and the outbox); their indexes are the one named in kGameIndexes and
// SQLite's own. A new table is named here, or the game refuses its own save at the next start.
inline constexpr const char* kGameTables[] = {"stored_integers",    "saved_field",      "saved_field_aside",
                                              "saved_field_laying", "saved_field_kept", "leaderboard_scores",
                                              "daily_scores",       "score_replays",    "online_account",
                                              "online_outbox",      "online_name",      "sqlite_sequence"};
inline constexpr const char* kGameIndexes[] = {"leaderboard_scores_rank"};

inline constexpr const char* kStoredIntegersTable =
    "CREATE TABLE IF NOT EXISTS stored_integers (key TEXT PRIMARY KEY NOT NULL, value INTEGER NOT NULL)";

}  // namespace sufia
