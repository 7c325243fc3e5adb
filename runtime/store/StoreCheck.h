#pragma once
// Whether an open save database can be used: read as a database, whole (an integrity check
// that also compares every index with its table), with the table of stored integers in the
// shape the store uses, and, when writable, taking a write (made in a transaction and rolled
// back). A missing table is made, so a fresh file comes out ready.

#include <string>

struct sqlite3;

namespace sufia {

struct StoreCheck {
    enum class Verdict {
        good,
        busy,        // another connection holds a lock past the busy timeout
        unreadable,  // not a database, or its schema cannot be read
        unusable,    // reads, but is damaged, read-only, of the wrong shape or out of space
    };
    Verdict verdict = Verdict::good;
    std::string why;  // short, for the player
};

StoreCheck check_store(sqlite3* db, bool writable);

inline constexpr const char* kStoredIntegersTable =
    "CREATE TABLE IF NOT EXISTS stored_integers (key TEXT PRIMARY KEY NOT NULL, value INTEGER NOT NULL)";

}  // namespace sufia
