/*
 * Wraps a raw SQLite connection together with a flag that says whether this object closes it. The
 * factories hand out owners, a copy is a view with the flag off, and a move carries the flag
 * along. Views are not counted, so the owner must outlive them.
 */
#include "runtime/store/Database.h"

#include <sqlite3.h>

#include <utility>

namespace sufia {

Database Database::memory() {
    sqlite3* db = nullptr;
    if (sqlite3_open(":memory:", &db) != SQLITE_OK) {
        // SQLite can hand back a handle even when opening fails, so it is closed here too; closing
        // null does nothing.
        sqlite3_close(db);
        return {};
    }
    return Database(db, true);
}

Database Database::open(const std::string& path, int flags, std::string& why) {
    sqlite3* db = nullptr;
    if (sqlite3_open_v2(path.c_str(), &db, flags, nullptr) != SQLITE_OK) {
        // The message lives in the handle, so it is copied before the close below.
        why = db ? sqlite3_errmsg(db) : "out of memory";
        sqlite3_close(db);
        return {};
    }
    sqlite3_extended_result_codes(db, 1);
    return Database(db, true);
}

Database& Database::operator=(const Database& o) {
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
        // The source ends up empty, so its destructor closes nothing.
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
// Without a connection the answer is true: nothing can be written.
bool Database::read_only() const { return !db_ || sqlite3_db_readonly(db_, "main") == 1; }
// SQLite switches autocommit off from BEGIN until COMMIT or ROLLBACK.
bool Database::in_transaction() const { return db_ && !sqlite3_get_autocommit(db_); }
void Database::wait_for_locks(int timeout_ms) const {
    if (db_) sqlite3_busy_timeout(db_, timeout_ms);
}
const char* Database::error() const { return db_ ? sqlite3_errmsg(db_) : "no database"; }

}  // namespace sufia
