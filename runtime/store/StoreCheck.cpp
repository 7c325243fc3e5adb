#include "runtime/store/StoreCheck.h"

#include <sqlite3.h>
#include <unistd.h>

#include <chrono>
#include <cstdint>
#include <string_view>
#include <vector>

#include "runtime/store/ReadGate.h"
#include "runtime/store/Statement.h"
#include "runtime/store/StopSignal.h"

namespace sufia {

namespace {

using Verdict = StoreCheck::Verdict;
using Clock = std::chrono::steady_clock;

constexpr int kProgressOps = 1000;  // virtual machine steps between looks at the clock and the flag

extern "C" int stop_only(void*) { return stop_requested() ? 1 : 0; }

// A game asked to stop still waits a little for a lock (its last save), never the whole timeout.
constexpr int kBusyStepMs = 10;
constexpr std::intptr_t kStoppedWaitMs = 500;
extern "C" int wait_unless_stopped(void* timeout_ms, int tries) {
    const std::intptr_t waited = static_cast<std::intptr_t>(tries) * kBusyStepMs;
    if (waited >= reinterpret_cast<std::intptr_t>(timeout_ms) || (stop_requested() && waited >= kStoppedWaitMs))
        return 0;
    sqlite3_sleep(kBusyStepMs);
    return 1;
}
extern "C" int stop_or_late(void* deadline) {
    return stop_requested() || Clock::now() > *static_cast<const Clock::time_point*>(deadline) ? 1 : 0;
}

// The check's own progress handler while it lives, the connection's usual one after.
struct Budget {
    sqlite3* db;
    Clock::time_point deadline;
    Budget(sqlite3* d, int ms) : db(d), deadline(Clock::now() + std::chrono::milliseconds(ms)) {
        sqlite3_progress_handler(db, kProgressOps, stop_or_late, &deadline);
    }
    ~Budget() { sqlite3_progress_handler(db, kProgressOps, stop_only, nullptr); }
    Budget(const Budget&) = delete;
    Budget& operator=(const Budget&) = delete;
};

StoreCheck interrupted() {
    if (stop_requested()) return {Verdict::stopped, "the game was asked to stop before the save was checked"};
    return {Verdict::stopped, "checking the save takes too long"};
}

// SQLite opens a file it may not write read-only; a writable file in a folder that takes no
// new files (its journal) cannot take a write either.
StoreCheck read_only(sqlite3* db) {
    const char* path = sqlite3_db_filename(db, "main");
    if (path && *path && ::access(path, W_OK) == 0) return {Verdict::unusable, "the data folder is read-only"};
    return {Verdict::unusable, "the save file is read-only"};
}

StoreCheck failed(sqlite3* db, int rc, std::string_view doing) {
    if (stop_requested()) return interrupted();  // whatever broke off, the stop did it
    const int primary = rc & 0xff;
    if (primary == SQLITE_INTERRUPT) return interrupted();
    if (primary == SQLITE_BUSY || primary == SQLITE_LOCKED)
        return {Verdict::busy, "another program is using the save file"};
    if (primary == SQLITE_NOTADB) return {Verdict::unreadable, "the save file is not a database"};
    // A read-only connection cannot undo a write interrupted by a crash; the game's next
    // start will, so a run that only reads leaves it alone.
    if (rc == SQLITE_READONLY_ROLLBACK) return {Verdict::unusable, "the save holds an unfinished write"};
    if (primary == SQLITE_READONLY) return read_only(db);
    if (primary == SQLITE_FULL) return {Verdict::unusable, "the disk is full"};
    if (primary == SQLITE_CANTOPEN && doing == "write") return {Verdict::unusable, "the data folder is read-only"};
    if (primary == SQLITE_IOERR && doing == "write") return {Verdict::unusable, "the save file cannot be written"};
    return {Verdict::unusable, std::string(doing) + ": " + sqlite3_errmsg(db)};
}

// Runs one statement to its end; the first column of the first row goes to first_text.
int run(sqlite3* db, const char* sql, std::string* first_text = nullptr) {
    Statement st(db, sql);
    if (!st) return st.code();
    bool first = true;
    Statement::Step step;
    while ((step = st.step()) == Statement::Step::row) {
        if (first && first_text) *first_text = st.text(0);
        first = false;
    }
    return step == Statement::Step::done ? SQLITE_OK : st.code();
}

// The columns the store reads and writes: key (the primary key) and value.
bool right_shape(sqlite3* db) {
    Statement st(db, "PRAGMA table_info(stored_integers)");
    bool key = false, value = false;
    while (st.next_row()) {
        const std::string_view n = st.text(1);
        if (n == "key") key = st.integer(5) == 1 && st.integer(3) == 1;  // pk, not null
        if (n == "value") value = true;
    }
    return key && value;
}

bool one_of(std::string_view name, const auto& names) {
    for (std::string_view n : names)
        if (name == n) return true;
    return false;
}

// What an object of the schema is when the game does not make it, else "".
std::string foreign(std::string_view type, std::string_view name, std::string_view table, std::string_view sql) {
    if (type == "table") {
        // A virtual table by a game table's name is still none of the game's.
        if (!one_of(name, kGameTables) || sql.substr(0, 13) != "CREATE TABLE ") return "a table the game does not make";
        return "";
    }
    if (type == "index") {
        const bool own = one_of(name, kGameIndexes) || (sql.empty() && name.substr(0, 17) == "sqlite_autoindex_");
        return own && one_of(table, kGameTables) ? "" : "an index the game does not make";
    }
    if (type == "trigger") return "a trigger";
    if (type == "view") return "a view";
    return "an object the game does not make";
}

// Calls each(type, name, what) for every object of the schema the game does not make, until
// it returns false. Reads the schema only: nothing of the objects is run.
template <class Each>
int each_foreign(sqlite3* db, Each each) {
    Statement st(db, "SELECT type, name, tbl_name, sql FROM sqlite_schema");
    if (!st) return st.code();
    Statement::Step step;
    while ((step = st.step()) == Statement::Step::row) {
        // Each value whole, as stored: a name with a zero byte inside is not the game's name.
        const std::string what = foreign(st.text(0), st.text(1), st.text(2), st.text(3));
        if (!what.empty() && !each(std::string(st.text(0)), std::string(st.text(1)), what)) break;
    }
    return step == Statement::Step::failed ? st.code() : SQLITE_OK;
}

}  // namespace

void guard_connection(sqlite3* db) {
    for (const auto& [option, on] :
         {std::pair{SQLITE_DBCONFIG_DEFENSIVE, 1}, std::pair{SQLITE_DBCONFIG_ENABLE_TRIGGER, 0},
          std::pair{SQLITE_DBCONFIG_ENABLE_VIEW, 0}, std::pair{SQLITE_DBCONFIG_TRUSTED_SCHEMA, 0},
          std::pair{SQLITE_DBCONFIG_ENABLE_LOAD_EXTENSION, 0}})
        sqlite3_db_config(db, option, on, nullptr);
    sqlite3_progress_handler(db, kProgressOps, stop_only, nullptr);
}

void wait_for_locks(sqlite3* db, int timeout_ms) {
    if (timeout_ms <= 0) sqlite3_busy_handler(db, nullptr, nullptr);
    else sqlite3_busy_handler(db, wait_unless_stopped, reinterpret_cast<void*>(static_cast<std::intptr_t>(timeout_ms)));
}

bool drop_foreign_objects(sqlite3* db) {
    std::vector<std::string> drops;
    if (each_foreign(db, [&drops](const std::string& type, const std::string& name, const std::string&) {
            // The name quoted as SQL wants it: inside double quotes, each one doubled.
            std::string quoted = "\"";
            for (char c : name) quoted += c == '"' ? std::string("\"\"") : std::string(1, c);
            drops.push_back("DROP " + type + " IF EXISTS " + quoted + "\"");
            return true;
        }) != SQLITE_OK)
        return false;
    // Triggers and indexes go with their table, so a later drop may find nothing to drop.
    for (const std::string& d : drops)
        if (run(db, d.c_str()) != SQLITE_OK) return false;
    return true;
}

namespace {

// The reads of the check: the schema, the objects in it and every page of the file. A
// large file on a cold cache is most of the check's time, and the read gate ends it on time.
StoreCheck check_reads(sqlite3* db) {
    // Reading the schema is the first read of the file: here a file that is no database shows.
    if (int rc = run(db, "SELECT count(*) FROM sqlite_schema"); rc != SQLITE_OK) {
        StoreCheck c = failed(db, rc, "read");
        if ((rc & 0xff) == SQLITE_CORRUPT) c = {Verdict::unreadable, "the save file is damaged"};
        return c;
    }
    std::string other;
    if (int rc = each_foreign(db,
                              [&other](const std::string&, const std::string&, const std::string& what) {
                                  other = what;
                                  return false;
                              });
        rc != SQLITE_OK)
        return failed(db, rc, "read");
    if (!other.empty()) return {Verdict::unusable, "the save file holds " + other};
    // integrity_check (unlike quick_check) also finds an index that disagrees with its table.
    std::string verdict;
    if (int rc = run(db, "PRAGMA integrity_check(1)", &verdict); rc != SQLITE_OK) {
        if ((rc & 0xff) == SQLITE_CORRUPT) return {Verdict::unusable, "the save file is damaged"};
        return failed(db, rc, "check");
    }
    if (verdict != "ok") return {Verdict::unusable, "the save file is damaged"};
    return {};
}

}  // namespace

StoreCheck check_store(sqlite3* db, bool writable, int budget_ms) {
    const Budget budget(db, budget_ms);
    {
        const ReadGate gate(budget.deadline);
        const StoreCheck read = check_reads(db);
        // A page read refused shows as damage or an error: it is the budget or the stop.
        if (gate.closed()) return interrupted();
        if (read.verdict != Verdict::good) return read;
    }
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
    if (int rc = run(db,
                     "INSERT INTO stored_integers(key, value) VALUES('sufia probe', 1) "
                     "ON CONFLICT(key) DO UPDATE SET value = excluded.value");
        rc != SQLITE_OK)
        return abandon(failed(db, rc, "write"));
    run(db, "ROLLBACK TO probe");
    run(db, "RELEASE probe");
    if (int rc = run(db, "COMMIT"); rc != SQLITE_OK) return abandon(failed(db, rc, "write"));
    return {};
}

}  // namespace sufia
