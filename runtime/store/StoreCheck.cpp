#include "runtime/store/StoreCheck.h"

#include <sqlite3.h>
#include <unistd.h>

#include <string_view>

namespace sufia {

namespace {

using Verdict = StoreCheck::Verdict;

// SQLite opens a file it may not write read-only; a writable file in a folder that takes no
// new files (its journal) cannot take a write either.
StoreCheck read_only(sqlite3* db) {
    const char* path = sqlite3_db_filename(db, "main");
    if (path && *path && ::access(path, W_OK) == 0) return {Verdict::unusable, "the data folder is read-only"};
    return {Verdict::unusable, "the save file is read-only"};
}

StoreCheck failed(sqlite3* db, int rc, std::string_view doing) {
    const int primary = rc & 0xff;
    if (primary == SQLITE_BUSY || primary == SQLITE_LOCKED)
        return {Verdict::busy, "another program is using the save file"};
    if (primary == SQLITE_NOTADB) return {Verdict::unreadable, "the save file is not a database"};
    // A read-only connection cannot undo a write interrupted by a crash; the game's next
    // start will, so a run that only reads leaves it alone.
    if (rc == SQLITE_READONLY_ROLLBACK) return {Verdict::unusable, "the save holds an unfinished write"};
    if (primary == SQLITE_READONLY) return read_only(db);
    if (primary == SQLITE_FULL) return {Verdict::unusable, "the disk is full"};
    if (primary == SQLITE_CANTOPEN && doing == "write")
        return {Verdict::unusable, "the data folder is read-only"};
    if (primary == SQLITE_IOERR && doing == "write") return {Verdict::unusable, "the save file cannot be written"};
    return {Verdict::unusable, std::string(doing) + ": " + sqlite3_errmsg(db)};
}

// Runs one statement to its end; the first column of the first row goes to first_text.
int run(sqlite3* db, const char* sql, std::string* first_text = nullptr) {
    sqlite3_stmt* st = nullptr;
    int rc = sqlite3_prepare_v2(db, sql, -1, &st, nullptr);
    if (rc != SQLITE_OK) return rc;
    bool first = true;
    while ((rc = sqlite3_step(st)) == SQLITE_ROW) {
        if (first && first_text) {
            const unsigned char* t = sqlite3_column_text(st, 0);
            *first_text = t ? reinterpret_cast<const char*>(t) : "";
        }
        first = false;
    }
    sqlite3_finalize(st);
    return rc == SQLITE_DONE ? SQLITE_OK : rc;
}

// The columns the store reads and writes: key (the primary key) and value.
bool right_shape(sqlite3* db) {
    sqlite3_stmt* st = nullptr;
    if (sqlite3_prepare_v2(db, "PRAGMA table_info(stored_integers)", -1, &st, nullptr) != SQLITE_OK) return false;
    bool key = false, value = false;
    while (sqlite3_step(st) == SQLITE_ROW) {
        const auto* name = reinterpret_cast<const char*>(sqlite3_column_text(st, 1));
        const std::string_view n = name ? name : "";
        if (n == "key") key = sqlite3_column_int(st, 5) == 1 && sqlite3_column_int(st, 3) == 1;  // pk, not null
        if (n == "value") value = true;
    }
    sqlite3_finalize(st);
    return key && value;
}

}  // namespace

StoreCheck check_store(sqlite3* db, bool writable) {
    // Reading the schema is the first read of the file: here a file that is no database shows.
    if (int rc = run(db, "SELECT count(*) FROM sqlite_schema"); rc != SQLITE_OK) {
        StoreCheck c = failed(db, rc, "read");
        if ((rc & 0xff) == SQLITE_CORRUPT) c = {Verdict::unreadable, "the save file is damaged"};
        return c;
    }
    // integrity_check (unlike quick_check) also finds an index that disagrees with its table.
    std::string verdict;
    if (int rc = run(db, "PRAGMA integrity_check(1)", &verdict); rc != SQLITE_OK) {
        if ((rc & 0xff) == SQLITE_CORRUPT) return {Verdict::unusable, "the save file is damaged"};
        return failed(db, rc, "check");
    }
    if (verdict != "ok") return {Verdict::unusable, "the save file is damaged"};

    if (!writable) {
        std::string has_table;
        if (int rc = run(db, "SELECT count(*) FROM sqlite_schema WHERE name = 'stored_integers'", &has_table);
            rc != SQLITE_OK)
            return failed(db, rc, "read");
        if (has_table != "0" && !right_shape(db))
            return {Verdict::unusable, "the save file's table has the wrong columns"};
        return {};
    }
    if (sqlite3_db_readonly(db, "main") == 1) return read_only(db);
    if (int rc = run(db, "BEGIN IMMEDIATE"); rc != SQLITE_OK) return failed(db, rc, "write");
    auto abandon = [db](StoreCheck c) {
        run(db, "ROLLBACK");
        return c;
    };
    if (int rc = run(db, kStoredIntegersTable); rc != SQLITE_OK) return abandon(failed(db, rc, "write"));
    if (!right_shape(db)) return abandon({Verdict::unusable, "the save file's table has the wrong columns"});
    // A write the store would make, undone: it has to reach the journal, so a folder or disk
    // that cannot take it shows here rather than at the first save.
    if (int rc = run(db, "SAVEPOINT probe"); rc != SQLITE_OK) return abandon(failed(db, rc, "write"));
    if (int rc = run(db, "INSERT INTO stored_integers(key, value) VALUES('sufia probe', 1) "
                         "ON CONFLICT(key) DO UPDATE SET value = excluded.value");
        rc != SQLITE_OK)
        return abandon(failed(db, rc, "write"));
    run(db, "ROLLBACK TO probe");
    run(db, "RELEASE probe");
    if (int rc = run(db, "COMMIT"); rc != SQLITE_OK) return abandon(failed(db, rc, "write"));
    return {};
}

}  // namespace sufia
