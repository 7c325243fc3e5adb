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
                "CREATE TABLE IF NOT EXISTS saved_field_laying (slot INTEGER PRIMARY KEY CHECK (slot = 1));"
                // The last record that passed its trial (see FieldStore::field_held).
                "CREATE TABLE IF NOT EXISTS saved_field_kept ("
                " slot INTEGER PRIMARY KEY CHECK (slot = 1),"
                " version INTEGER NOT NULL,"
                " body TEXT NOT NULL)") &&
           has_oversize_column();
}

// A record over the size cap is set aside in the table's last column: SQLite makes a row whose
// last value is a blob of zeros without filling it in memory, so it can be written in blocks.
// (A save from before that column has it added.)
bool FieldSnapshotStore::has_oversize_column() {
    Statement q(db_, "SELECT count(*) FROM pragma_table_info('saved_field_aside') WHERE name = 'oversize_body'");
    if (q.next_row() && q.integer(0) == 1) return true;
    return exec(db_, "ALTER TABLE saved_field_aside ADD COLUMN oversize_body BLOB");
}

std::optional<StoredField> FieldSnapshotStore::refuse(const std::string& why) {
    // A read-only save (a headless run's) keeps it where it is; the run lays the kept field,
    // or the pile.
    if (db_.read_only()) {
        std::optional<StoredField> kept = read("saved_field_kept");
        if (kept && kept == read("saved_field")) kept.reset();
        std::fprintf(stderr, "sufia: the saved field %s; the run lays %s\n", why.c_str(),
                     kept ? "the last field that played through its trial" : "a fresh pile");
        return kept;
    }
    const bool kept = set_field_aside();
    mark_laying(false);
    std::fprintf(stderr, "sufia: the saved field %s; it is set aside and %s\n", why.c_str(),
                 kept ? "the last field that played through its trial laid" : "a fresh pile laid");
    return kept ? read("saved_field") : std::nullopt;
}

// The record of a table (its one row), or nullopt when there is none or it is over the size
// cap (its size comes from the row's header: a huge record is never read into memory).
std::optional<StoredField> FieldSnapshotStore::read(const char* table) {
    const std::string from = std::string(" FROM ") + table + " WHERE slot = 1";
    Statement q(db_, "SELECT version" + from);
    if (!q.next_row()) return std::nullopt;
    StoredField f;
    f.version = q.is_integer(0) ? static_cast<int>(q.integer(0)) : -1;
    q.reset();
    const Body body(db_, table, 1, false);
    if (body.size() > static_cast<std::int64_t>(kMaxFieldBytes)) return std::nullopt;
    if (body.size() >= 0) {
        f.body.resize(static_cast<std::size_t>(body.size()));
        if (!body.read(f.body.data(), static_cast<int>(f.body.size()), 0)) return std::nullopt;
        return f;
    }
    // Not a text (a number, a null: a hand-edited save): its text, short by nature, is the body.
    Statement text(db_, "SELECT CAST(body AS TEXT)" + from);
    if (text.next_row()) f.body = text.text(0);
    return f;
}

std::optional<StoredField> FieldSnapshotStore::load_field() {
    if (!db_ || in_memory_) return memory_;
    // A save from before fields were kept has no table: nothing is stored.
    {
        Statement q(db_, "SELECT 1 FROM saved_field WHERE slot = 1");
        if (!q.next_row()) return std::nullopt;
    }
    if (!beside_other_game_) {
        Statement laying(db_, "SELECT 1 FROM saved_field_laying");
        if (laying.next_row() && !is_kept()) return refuse("stopped the game when it was last laid");
    }
    const std::int64_t size = Body(db_, "saved_field", 1, false).size();
    if (size > static_cast<std::int64_t>(kMaxFieldBytes))
        return refuse("is too large (" + std::to_string(size) + " bytes, at most " + std::to_string(kMaxFieldBytes) + ")");
    std::optional<StoredField> f = read("saved_field");
    return f ? f : refuse("cannot be read");
}

// A look only: no laying mark, size or reading fault sets anything aside or writes at all.
std::optional<StoredField> FieldSnapshotStore::peek_field() {
    if (!db_ || in_memory_) return memory_;
    return read("saved_field");
}

std::optional<StoredField> FieldSnapshotStore::kept_field() {
    if (!db_ || in_memory_) return memory_kept_;
    return read("saved_field_kept");
}

void FieldSnapshotStore::save_field(const StoredField& f) {
    if (db_ && !in_memory_) {
        if (make_tables()) {
            Statement w(db_, "INSERT OR REPLACE INTO saved_field (slot, version, body) VALUES (1, ?1, ?2)");
            if (w.bind_all(f.version, f.body) && w.run()) return;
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
    if (!version.next_row()) return false;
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

bool FieldSnapshotStore::set_field_aside() {
    if (!db_ || in_memory_) {
        const bool same = memory_kept_ == memory_;
        memory_.reset();
        if (memory_kept_ && !same) memory_ = memory_kept_;
        return memory_.has_value();
    }
    // All steps or none: the record is never lost between the tables.
    if (make_tables() && exec(db_, "BEGIN IMMEDIATE")) {
        if (move_aside() && restore_kept() && exec(db_, "COMMIT")) {
            Statement q(db_, "SELECT 1 FROM saved_field WHERE slot = 1");
            return q.next_row();
        }
        exec(db_, "ROLLBACK");
    }
    // Could not move it: from now on this run keeps its own field in memory, the file's stays.
    std::fprintf(stderr, "sufia: the unreadable field could not be set aside (%s)\n", db_.error());
    in_memory_ = true;
    memory_.reset();
    return false;
}

// Whether the stored record is the kept one (a record over the size cap never is).
bool FieldSnapshotStore::is_kept() {
    if (Body(db_, "saved_field", 1, false).size() > static_cast<std::int64_t>(kMaxFieldBytes)) return false;
    Statement q(db_,
                "SELECT 1 FROM saved_field s, saved_field_kept k"
                " WHERE s.slot = 1 AND k.slot = 1 AND s.version IS k.version AND s.body IS k.body");
    return q.next_row();
}

// In the set-aside record's place: the kept one, unless it is that very record.
bool FieldSnapshotStore::restore_kept() {
    const bool same = is_kept();
    if (!exec(db_, "DELETE FROM saved_field")) return false;
    return same ||
           exec(db_, "INSERT INTO saved_field (slot, version, body) SELECT 1, version, body FROM saved_field_kept");
}

void FieldSnapshotStore::mark_laying(bool laying) {
    if (!db_ || in_memory_) return;  // a run in memory ends with the process that would be lost
    // A mark that cannot be written costs nothing more than the guard it gives.
    if (make_tables())
        exec(db_,
             laying ? "INSERT OR REPLACE INTO saved_field_laying (slot) VALUES (1)" : "DELETE FROM saved_field_laying");
}

}  // namespace sufia

namespace sufia {

void FieldSnapshotStore::field_held(const StoredField& laid) {
    if (!db_ || in_memory_) {
        memory_kept_ = laid;
        return;
    }
    // Kept and unmarked together: a kill between the two would leave a passed field marked.
    if (make_tables() && exec(db_, "BEGIN IMMEDIATE")) {
        Statement w(db_, "INSERT OR REPLACE INTO saved_field_kept (slot, version, body) VALUES (1, ?1, ?2)");
        const bool kept = w.bind_all(laid.version, laid.body) && w.run();
        if (kept && exec(db_, "DELETE FROM saved_field_laying") && exec(db_, "COMMIT")) return;
        exec(db_, "ROLLBACK");
    }
    // Not kept: the mark goes all the same, the field has shown it does not stop the game.
    mark_laying(false);
}

}  // namespace sufia
