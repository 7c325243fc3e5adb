/*
 * Carries a SQLite connection together with a flag for who closes it. memory() makes an owner,
 * copy assignment makes a view, and a move hands over both pointer and flag, leaving the source
 * empty.
 */
#include "runtime/store/Database.h"

#include <sqlite3.h>

#include <utility>

namespace sufia {

Database Database::memory() {
    sqlite3* db = nullptr;
    if (sqlite3_open(":memory:", &db) != SQLITE_OK) {
        // SQLite can hand back a handle even when opening fails, and it still has to be closed.
        sqlite3_close(db);
        return {};
    }
    return Database(db, true);
}

Database& Database::operator=(const Database& o) {
    // Without this test, an owner assigned to itself would close its connection and keep the dead
    // pointer.
    if (this != &o) {
        if (owned_) sqlite3_close(db_);
        db_ = o.db_;
        owned_ = false;
    }
    return *this;
}

Database::Database(Database&& o) noexcept
    : db_(std::exchange(o.db_, nullptr)), owned_(std::exchange(o.owned_, false)) {}

Database& Database::operator=(Database&& o) noexcept {
    if (this != &o) {
        if (owned_) sqlite3_close(db_);
        db_ = std::exchange(o.db_, nullptr);
        owned_ = std::exchange(o.owned_, false);
    }
    return *this;
}

Database::~Database() {
    if (owned_) sqlite3_close(db_);
}

bool Database::exec(const char* sql) const {
    return db_ && sqlite3_exec(db_, sql, nullptr, nullptr, nullptr) == SQLITE_OK;
}

std::int64_t Database::last_insert_id() const { return db_ ? sqlite3_last_insert_rowid(db_) : 0; }
int Database::changes() const { return db_ ? sqlite3_changes(db_) : 0; }
int Database::total_changes() const { return db_ ? sqlite3_total_changes(db_) : 0; }
const char* Database::error() const { return db_ ? sqlite3_errmsg(db_) : "no database"; }

}  // namespace sufia
