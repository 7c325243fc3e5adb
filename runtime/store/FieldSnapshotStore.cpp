#include "runtime/store/FieldSnapshotStore.h"

#include <sqlite3.h>

#include <algorithm>
#include <cstdio>
#include <string>

#include "runtime/store/Blob.h"
#include "runtime/store/Statement.h"

namespace sufia {

namespace {
bool exec(const Database& db, const char* sql) { return db.exec(sql); }

// The record's body as SQLite holds it, opened for reading or writing in pieces: its size is
// known without reading it. (slot is the table's rowid.)
struct Body : Blob {
    Body(const Database& db, const char* table, std::int64_t row, bool write, const char* column = "body")
        : Blob(db, table, column, row, write) {}
    std::int64_t size() const { return blob ? bytes() : -1; }
};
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
                " set_aside_at INTEGER NOT NULL,"
                " oversize_body BLOB);"
                // A row here: the stored record is being laid (see FieldStore::mark_laying).
                "CREATE TABLE IF NOT EXISTS saved_field_laying (slot INTEGER PRIMARY KEY CHECK (slot = 1))") &&
           has_oversize_column();
}

// A record over the size cap is set aside in the table's last column: SQLite makes a row whose
// last value is a blob of zeros without filling it in memory, so it can be written in blocks.
// (A save from before that column has it added.)
bool FieldSnapshotStore::has_oversize_column() {
    Statement q(db_, "SELECT count(*) FROM pragma_table_info('saved_field_aside') WHERE name = 'oversize_body'");
    if (q.st && sqlite3_step(q.st) == SQLITE_ROW && sqlite3_column_int(q.st, 0) == 1) return true;
    return exec(db_, "ALTER TABLE saved_field_aside ADD COLUMN oversize_body BLOB");
}

std::optional<StoredField> FieldSnapshotStore::refuse(const std::string& why) {
    // A read-only save (a headless run's) keeps it where it is; the run lays the pile all the same.
    if (db_.read_only()) {
        std::fprintf(stderr, "sufia: the saved field %s; the run lays a fresh pile\n", why.c_str());
        return std::nullopt;
    }
    std::fprintf(stderr, "sufia: the saved field %s; it is set aside and a fresh pile laid\n", why.c_str());
    set_field_aside();
    mark_laying(false);
    return std::nullopt;
}

std::optional<StoredField> FieldSnapshotStore::read(bool mind_laying, std::string& why) {
    if (!db_ || in_memory_) return memory_;
    // A save from before fields were kept has no table: nothing is stored.
    Statement q(db_, "SELECT version FROM saved_field WHERE slot = 1");
    if (!q.st || sqlite3_step(q.st) != SQLITE_ROW) return std::nullopt;
    StoredField f;
    f.version = sqlite3_column_type(q.st, 0) == SQLITE_INTEGER ? sqlite3_column_int(q.st, 0) : -1;
    sqlite3_reset(q.st);
    {
        Statement laying(db_, "SELECT 1 FROM saved_field_laying");
        if (mind_laying && laying.st && sqlite3_step(laying.st) == SQLITE_ROW) {
            why = "stopped the game when it was last laid";
            return std::nullopt;
        }
    }
    // The size first, from the record's header: a huge record is never read into memory.
    const Body body(db_, "saved_field", 1, false);
    if (body.size() > static_cast<std::int64_t>(kMaxFieldBytes)) {
        why = "is too large (" + std::to_string(body.size()) + " bytes, at most " + std::to_string(kMaxFieldBytes) + ")";
        return std::nullopt;
    }
    if (body.size() >= 0) {
        f.body.resize(static_cast<std::size_t>(body.size()));
        if (!body.read(f.body.data(), static_cast<int>(f.body.size()), 0)) {
            why = "cannot be read";
            return std::nullopt;
        }
        return f;
    }
    // Not a text (a number, a null: a hand-edited save): its text, short by nature, is the body.
    Statement text(db_, "SELECT CAST(body AS TEXT) FROM saved_field WHERE slot = 1");
    if (text.st && sqlite3_step(text.st) == SQLITE_ROW)
        if (const unsigned char* t = sqlite3_column_text(text.st, 0))
            f.body.assign(reinterpret_cast<const char*>(t), static_cast<std::size_t>(sqlite3_column_bytes(text.st, 0)));
    return f;
}

std::optional<StoredField> FieldSnapshotStore::load_field() {
    std::string why;
    std::optional<StoredField> f = read(true, why);
    return why.empty() ? f : refuse(why);
}

std::optional<StoredField> FieldSnapshotStore::peek_field() {
    std::string why;
    std::optional<StoredField> f = read(false, why);
    return why.empty() ? f : std::nullopt;
}

void FieldSnapshotStore::save_field(const StoredField& f) {
    if (db_ && !in_memory_) {
        if (make_tables()) {
            Statement w(db_, "INSERT OR REPLACE INTO saved_field (slot, version, body) VALUES (1, ?1, ?2)");
            if (w.st && sqlite3_bind_int(w.st, 1, f.version) == SQLITE_OK &&
                sqlite3_bind_text(w.st, 2, f.body.data(), static_cast<int>(f.body.size()), SQLITE_TRANSIENT) == SQLITE_OK &&
                sqlite3_step(w.st) == SQLITE_DONE)
                return;
        }
        std::fprintf(stderr, "sufia: the field cannot be saved (%s); it is kept for this run only\n", db_.error());
        in_memory_ = true;
    }
    memory_ = f;
}

// The record's row goes to the set-aside table as it is. A body over the size cap is copied
// in blocks into the oversize column, so a record of any size costs a block of memory.
bool FieldSnapshotStore::move_aside() {
    const std::int64_t size = Body(db_, "saved_field", 1, false).size();
    if (size <= static_cast<std::int64_t>(kMaxFieldBytes))
        return exec(db_,
                    "INSERT INTO saved_field_aside (version, body, set_aside_at)"
                    " SELECT version, body, strftime('%s', 'now') FROM saved_field");
    // (With VALUES: a row made from a SELECT has its zeros filled in.)
    Statement version(db_, "SELECT version FROM saved_field WHERE slot = 1");
    if (!version.st || sqlite3_step(version.st) != SQLITE_ROW) return false;
    Statement ins(db_,
                  "INSERT INTO saved_field_aside (version, set_aside_at, oversize_body)"
                  " VALUES (?1, strftime('%s', 'now'), zeroblob(?2))");
    if (!ins.st || sqlite3_bind_value(ins.st, 1, sqlite3_column_value(version.st, 0)) != SQLITE_OK ||
        sqlite3_bind_int64(ins.st, 2, size) != SQLITE_OK || sqlite3_step(ins.st) != SQLITE_DONE)
        return false;
    const Body from(db_, "saved_field", 1, false),
        to(db_, "saved_field_aside", db_.last_insert_id(), true, "oversize_body");
    if (!from.blob || !to.blob) return false;
    std::string block(1 << 16, '\0');
    for (std::int64_t at = 0; at < size;) {
        const int n = static_cast<int>(std::min<std::int64_t>(size - at, static_cast<std::int64_t>(block.size())));
        if (!from.read(block.data(), n, static_cast<int>(at)) || !to.write(block.data(), n, static_cast<int>(at)))
            return false;
        at += n;
    }
    return true;
}

void FieldSnapshotStore::set_field_aside() {
    if (!db_ || in_memory_) {
        memory_.reset();
        return;
    }
    // Both steps or neither: the record is never lost between the two tables.
    if (make_tables() && exec(db_, "BEGIN IMMEDIATE")) {
        if (move_aside() && exec(db_, "DELETE FROM saved_field") && exec(db_, "COMMIT")) return;
        exec(db_, "ROLLBACK");
    }
    // Could not move it: from now on this run keeps its own field in memory, the file's stays.
    std::fprintf(stderr, "sufia: the unreadable field could not be set aside (%s)\n", db_.error());
    in_memory_ = true;
    memory_.reset();
}

void FieldSnapshotStore::mark_laying(bool laying) {
    if (!db_ || in_memory_) return;  // a run in memory ends with the process that would be lost
    // A mark that cannot be written costs nothing more than the guard it gives.
    if (make_tables())
        exec(db_,
             laying ? "INSERT OR REPLACE INTO saved_field_laying (slot) VALUES (1)" : "DELETE FROM saved_field_laying");
}

}  // namespace sufia
