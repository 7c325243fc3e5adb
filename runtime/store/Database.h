#pragma once
// The save's SQLite database as the tables beside the stored integers use it (the
// leaderboard and its replays, the medal field): prepared statements (Statement.h), plain
// SQL, the row id of the last insert and the rows changed. A Database from
// SqliteStore::database() is a view of the store's connection and lives no longer than the
// store; Database::memory() owns a database of its own in memory (kept for one run). An empty
// Database (made by default) has no connection: every call fails and reads nothing.

#include <cstdint>

struct sqlite3;

namespace sufia {

class Database {
public:
    Database() = default;
    static Database memory();
    Database(const Database& o) : db_(o.db_) {}  // a copy is a view, never an owner
    Database& operator=(const Database& o);
    Database(Database&& o) noexcept;
    Database& operator=(Database&& o) noexcept;
    ~Database();

    explicit operator bool() const { return db_ != nullptr; }
    // Runs every statement of the text; false at the first that fails.
    bool exec(const char* sql) const;
    std::int64_t last_insert_id() const;
    int changes() const;        // rows changed by the last statement
    int total_changes() const;  // rows changed since the connection opened
    const char* error() const;  // the last failure's message

private:
    friend class SqliteStore;
    friend struct Statement;
    Database(sqlite3* db, bool owned) : db_(db), owned_(owned) {}
    sqlite3* db_ = nullptr;
    bool owned_ = false;
};

}  // namespace sufia
