#pragma once
// The save's SQLite database as the tables beside the stored integers use it (the
// leaderboard and its replays, the medal field): prepared statements (Statement.h), plain
// SQL, the row id of the last insert and the rows changed. A Database from
// SqliteStore::database() is a view of the store's connection and lives no longer than the
// store; Database::memory() owns a database of its own in memory (kept for one run). An empty
// Database (made by default) has no connection: every call fails and reads nothing.
// Database::open() owns a connection to a file (the server's database); the save opens its
// file its own guarded way (SqliteStore). Nothing here throws: calls say whether they worked.

#include <cstdint>
#include <string>

struct sqlite3;

namespace sufia {

class Database {
public:
    Database() = default;
    static Database memory();
    // The file with SQLite's open flags, extended result codes on; empty when it cannot be
    // opened, with the reason in `why`.
    static Database open(const std::string& path, int flags, std::string& why);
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
    bool read_only() const;     // the connection takes no write (a read-only opening)
    bool in_transaction() const;
    void wait_for_locks(int timeout_ms) const;  // SQLite's own busy wait

private:
    friend class SqliteStore;
    friend struct Statement;
    friend struct Blob;
    Database(sqlite3* db, bool owned) : db_(db), owned_(owned) {}
    sqlite3* db_ = nullptr;
    bool owned_ = false;
};

}  // namespace sufia
