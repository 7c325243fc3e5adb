#include "runtime/store/FieldSnapshotStore.h"

#include <sqlite3.h>

#include <cstdio>
#include <string>

#include "runtime/store/Statement.h"

namespace sufia {

namespace {
bool exec(const Database& db, const char* sql) { return db.exec(sql); }
}  // namespace

bool FieldSnapshotStore::make_tables() {
    return exec(db_,
                "CREATE TABLE IF NOT EXISTS saved_field ("
                " slot INTEGER PRIMARY KEY CHECK (slot = 1),"
                " version INTEGER NOT NULL,"
                " body TEXT NOT NULL);"
                "CREATE TABLE IF NOT EXISTS saved_field_aside ("
                " id INTEGER PRIMARY KEY AUTOINCREMENT,"
                " version INTEGER,"
                " body BLOB,"
                " set_aside_at INTEGER NOT NULL)");
}

std::optional<StoredField> FieldSnapshotStore::load_field() {
    if (!db_ || in_memory_) return memory_;
    // A save from before fields were kept has no table: nothing is stored.
    Statement q(db_, "SELECT version, body FROM saved_field WHERE slot = 1");
    if (!q.st || sqlite3_step(q.st) != SQLITE_ROW) return std::nullopt;
    StoredField f;
    f.version = sqlite3_column_type(q.st, 0) == SQLITE_INTEGER ? sqlite3_column_int(q.st, 0) : -1;
    if (const unsigned char* text = sqlite3_column_text(q.st, 1))
        f.body.assign(reinterpret_cast<const char*>(text), static_cast<std::size_t>(sqlite3_column_bytes(q.st, 1)));
    return f;
}

void FieldSnapshotStore::save_field(const StoredField& f) {
    if (db_ && !in_memory_) {
        if (make_tables()) {
            Statement w(db_, "INSERT OR REPLACE INTO saved_field (slot, version, body) VALUES (1, ?1, ?2)");
            if (w.st && sqlite3_bind_int(w.st, 1, f.version) == SQLITE_OK &&
                sqlite3_bind_text(w.st, 2, f.body.data(), static_cast<int>(f.body.size()), SQLITE_TRANSIENT) ==
                    SQLITE_OK &&
                sqlite3_step(w.st) == SQLITE_DONE)
                return;
        }
        std::fprintf(stderr, "sufia: the field cannot be saved (%s); it is kept for this run only\n",
                     db_.error());
        in_memory_ = true;
    }
    memory_ = f;
}

void FieldSnapshotStore::set_field_aside() {
    if (!db_ || in_memory_) {
        memory_.reset();
        return;
    }
    // Both steps or neither: the record is never lost between the two tables.
    if (make_tables() && exec(db_, "BEGIN IMMEDIATE")) {
        if (exec(db_,
                 "INSERT INTO saved_field_aside (version, body, set_aside_at)"
                 " SELECT version, body, strftime('%s', 'now') FROM saved_field;"
                 "DELETE FROM saved_field") &&
            exec(db_, "COMMIT"))
            return;
        exec(db_, "ROLLBACK");
    }
    // Could not move it: from now on this run keeps its own field in memory, the file's stays.
    std::fprintf(stderr, "sufia: the unreadable field could not be set aside (%s)\n", db_.error());
    in_memory_ = true;
    memory_.reset();
}

}  // namespace sufia
