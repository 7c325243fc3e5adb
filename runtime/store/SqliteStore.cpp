#include "runtime/store/SqliteStore.h"

#include <sqlite3.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <string_view>
#include <system_error>

#include "runtime/store/ReadGate.h"
#include "runtime/store/SavePlace.h"
#include "runtime/store/Statement.h"
#include "runtime/store/StoreCheck.h"

namespace sufia {

namespace {

using Verdict = StoreCheck::Verdict;

sqlite3* open_file(const std::string& name, int flags, int busy_timeout_ms) {
    sqlite3* db = nullptr;
    // Through the gated VFS, so that the checks of a large file end on time (ReadGate.h).
    if (sqlite3_open_v2(name.c_str(), &db, flags | SQLITE_OPEN_NOFOLLOW, gated_vfs_name()) != SQLITE_OK) {
        sqlite3_close(db);
        return nullptr;
    }
    sqlite3_extended_result_codes(db, 1);  // tells a read-only folder from a read-only file
    wait_for_locks(db, busy_timeout_ms);
    guard_connection(db);
    return db;
}

// A save in write-ahead-log mode (header byte 19 is 2; the game never makes one, other
// tools can). Opened read-only the usual way, SQLite still creates its -wal and -shm
// files beside it and writes the -shm.
bool in_wal_mode(const std::filesystem::path& file) {
    char header[20] = {};
    std::ifstream in(file, std::ios::binary);
    in.read(header, sizeof header);
    return in.gcount() == sizeof header && std::string_view(header, 16) == std::string_view("SQLite format 3\0", 16) &&
           header[19] == 2;
}

// The file as an immutable database: SQLite reads its pages and nothing else, looks for no
// journal or log beside it and makes none. Every byte outside the plain set is escaped, so
// no name can add URI parameters.
std::string immutable_uri(const std::filesystem::path& file) {
    static const char* const hex = "0123456789ABCDEF";
    std::string uri = "file:";
    for (const unsigned char c : file.string()) {
        const bool plain = (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '/' ||
                           c == '-' || c == '_' || c == '.' || c == '~';
        if (plain) {
            uri += static_cast<char>(c);
        } else {
            uri += '%';
            uri += hex[c >> 4];
            uri += hex[c & 15];
        }
    }
    return uri + "?immutable=1";
}

sqlite3* fresh_memory() {
    sqlite3* db = open_file(":memory:", SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE, 0);
    if (!db || check_store(db, true).verdict != Verdict::good) std::abort();  // cannot happen in memory
    return db;
}

// A copy of the file's database in memory, so a run that cannot save still starts from the
// player's values; its indexes are rebuilt from the tables (the file's may be the damage).
// Null when the file cannot be read, is too large to hold in memory, or the copy cannot serve
// as the store.
sqlite3* copy_into_memory(sqlite3* file, int budget_ms) {
    constexpr sqlite3_int64 kMaxCopyBytes = 64ll << 20;  // far more than a player's values and scores
    sqlite3_int64 pages = 0, page_size = 0;
    {
        Statement count(file, "PRAGMA page_count"), size(file, "PRAGMA page_size");
        if (count && sqlite3_step(count.st) == SQLITE_ROW) pages = sqlite3_column_int64(count.st, 0);
        if (size && sqlite3_step(size.st) == SQLITE_ROW) page_size = sqlite3_column_int64(size.st, 0);
    }
    if (pages <= 0 || page_size <= 0 || pages > kMaxCopyBytes / page_size) return nullptr;
    sqlite3* mem = open_file(":memory:", SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE, 0);
    if (!mem) return nullptr;
    wait_for_locks(file, 0);  // the busy wait has been had already
    bool copied = false;
    {
        // Bounded like the check: a slow disk or a stop ends the copy, and the run starts afresh.
        const ReadGate gate(std::chrono::steady_clock::now() + std::chrono::milliseconds(budget_ms));
        sqlite3_backup* b = sqlite3_backup_init(mem, "main", file, "main");
        copied = b && sqlite3_backup_step(b, -1) == SQLITE_DONE && !gate.closed();
        sqlite3_backup_finish(b);
    }
    // What the game does not make stays behind: the copy holds the game's own tables alone.
    if (!copied || !drop_foreign_objects(mem) || sqlite3_exec(mem, "REINDEX", nullptr, nullptr, nullptr) != SQLITE_OK ||
        check_store(mem, true, budget_ms).verdict != Verdict::good) {
        sqlite3_close(mem);
        return nullptr;
    }
    return mem;
}

std::filesystem::path aside_name(const std::filesystem::path& file) {
    for (int n = 1;; ++n) {
        std::filesystem::path p = file;
        p += ".corrupt-" + std::to_string(n);
        std::error_code ec;
        if (!std::filesystem::exists(std::filesystem::symlink_status(p, ec))) return p;
    }
}

// What came of trying the file itself.
struct Attempt {
    sqlite3* db = nullptr;  // the file, open and checked (good), or open and unusable
    StoreCheck check;
    bool created = false;  // the file was made by this attempt and never held data
};

Attempt attempt(const std::filesystem::path& file, const StoreOpenOptions& options) {
    Attempt a;
    save_place::FileCheck fc = save_place::check_file(file);
    if (fc.refused.empty()) fc.refused = save_place::check_journal(file);
    if (!fc.refused.empty()) {
        a.check = {Verdict::unusable, fc.refused};
        return a;
    }
    if (!fc.exists) {
        const std::string why = options.read_only ? "there is no save file" : save_place::create_private_file(file);
        if (!why.empty()) {
            a.check = {Verdict::unusable, why};
            return a;
        }
        a.created = true;
    }
    // A read of a save in the game's own journal mode keeps SQLite's locks and its look for an
    // unfinished write (which it leaves alone when it may not write); a save in log mode is
    // read as it stands, the log beside it (if any) unread, so that nothing is made there.
    if (options.read_only && in_wal_mode(file))
        a.db = open_file(immutable_uri(file), SQLITE_OPEN_READONLY | SQLITE_OPEN_URI, options.busy_timeout_ms);
    else
        a.db = open_file(file.string(), options.read_only ? SQLITE_OPEN_READONLY : SQLITE_OPEN_READWRITE,
                         options.busy_timeout_ms);
    if (!a.db) {
        a.check = {Verdict::unusable, "the save file cannot be opened"};
        return a;
    }
    a.check = check_store(a.db, !options.read_only, options.check_budget_ms);
    return a;
}

void forget(Attempt& a, const std::filesystem::path& file) {
    sqlite3_close(a.db);
    a.db = nullptr;
    // An empty file this run made is no save: nothing of the player's goes with it.
    std::error_code ec;
    if (a.created && std::filesystem::file_size(file, ec) == 0 && !ec) std::filesystem::remove(file, ec);
}

std::string with_place(const std::string& why, const std::filesystem::path& file) {
    return why + " (" + file.string() + ")";
}

}  // namespace

SqliteStore SqliteStore::open(const std::filesystem::path& named, const StoreOpenOptions& options) {
    SqliteStore s;
    s.status_ = {options.read_only ? StoreStatus::Kind::memory : StoreStatus::Kind::saving, {}};
    if (named.string() == ":memory:") {
        s.db_ = fresh_memory();
        s.status_.kind = StoreStatus::Kind::memory;
        return s;
    }
    // Every way of not using the file: one line, and this run in memory (from the file's
    // values when they could be copied).
    auto without_file = [&s, &named, &options](sqlite3* copy, const std::string& why) {
        s.db_ = copy ? copy : fresh_memory();
        const std::string line = with_place(why, named);
        if (options.read_only) {
            std::fprintf(stderr, "sufia: %s; the run starts from %s\n", line.c_str(),
                         copy ? "the values it holds" : "a new player's values");
        } else {
            std::fprintf(stderr, "sufia: %s; progress of this run will not be saved\n", line.c_str());
            s.status_ = {StoreStatus::Kind::fallback, why};
        }
        return std::move(s);
    };

    const std::filesystem::path dir = named.has_parent_path() ? named.parent_path() : ".";
    if (std::string why = save_place::check_folder(dir, !options.read_only); !why.empty())
        return without_file(nullptr, why);
    // SQLite is handed the folder's real place: it refuses a link anywhere in the name, and
    // only the file itself (and its journal) must not be one.
    const std::filesystem::path real_dir = save_place::real_folder(dir);
    if (real_dir.empty()) return without_file(nullptr, "the data folder cannot be resolved");
    const std::filesystem::path file = real_dir / named.filename();

    if (options.read_only) s.beside_other_game_ = SaveLock::taken_by_other(file);

    Attempt a = attempt(file, options);
    if (a.check.verdict == Verdict::good) {
        if (!options.read_only) {
            // One game per save: a second one plays on the save's values in memory. (Only a
            // save in use is locked: a save left alone gets no lock file beside it.)
            s.lock_ = SaveLock::take(file);
            if (options.other_game || s.lock_.other_game()) {
                s.beside_other_game_ = true;
                s.lock_ = SaveLock();
                sqlite3* copy = copy_into_memory(a.db, options.check_budget_ms);
                forget(a, file);
                return without_file(copy, options.other_game ? "another tab is playing on this save"
                                                             : "another window is playing on this save");
            }
            save_place::make_private(file);  // only a save in use: one left alone stays as it was
            s.db_ = a.db;
            return s;
        }
        // A read serves from the file itself, which takes no write: a copy in memory would cost
        // as much memory as the file is large.
        sqlite3_exec(a.db, "PRAGMA query_only = 1", nullptr, nullptr, nullptr);
        s.db_ = a.db;
        return s;
    }
    // Not a database at all: nothing in it can be played on, so it is kept aside for the
    // player and a fresh save takes its place. A run that only reads moves nothing.
    if (a.check.verdict == Verdict::unreadable && !options.read_only && !a.created) {
        sqlite3_close(a.db);
        a.db = nullptr;
        const auto aside = aside_name(file);
        std::error_code ec;
        std::filesystem::rename(file, aside, ec);
        if (ec) return without_file(nullptr, a.check.why + " and cannot be moved aside");
        s.moved_aside_ = aside.string();
        Attempt fresh = attempt(file, options);
        if (fresh.check.verdict == Verdict::good) {
            std::fprintf(stderr, "sufia: saved progress in %s was unreadable; kept it as %s and started afresh\n",
                         file.string().c_str(), s.moved_aside_.c_str());
            s.lock_ = SaveLock::take(file);
            s.db_ = fresh.db;
            return s;
        }
        forget(fresh, file);
        return without_file(nullptr, "the old save was unreadable and a new one cannot be made: " + fresh.check.why);
    }
    // The file opened but cannot be used: it stays as it is, untouched.
    // (A file that could not be checked in time is not read either.)
    const bool readable = a.check.verdict != Verdict::unreadable && a.check.verdict != Verdict::stopped;
    sqlite3* copy = a.db && readable ? copy_into_memory(a.db, options.check_budget_ms) : nullptr;
    forget(a, file);
    return without_file(copy, a.check.why);
}

SqliteStore::SqliteStore(SqliteStore&& o) noexcept
    : db_(o.db_), has_st_(std::move(o.has_st_)), get_st_(std::move(o.get_st_)), moved_aside_(std::move(o.moved_aside_)),
      status_(std::move(o.status_)), write_failing_(o.write_failing_), beside_other_game_(o.beside_other_game_),
      lock_(std::move(o.lock_)) {
    o.db_ = nullptr;
}

SqliteStore& SqliteStore::operator=(SqliteStore&& o) noexcept {
    if (this != &o) {
        finalize_reads();
        sqlite3_close(db_);
        db_ = o.db_;
        has_st_ = std::move(o.has_st_);
        get_st_ = std::move(o.get_st_);
        o.db_ = nullptr;
        moved_aside_ = std::move(o.moved_aside_);
        status_ = std::move(o.status_);
        write_failing_ = o.write_failing_;
        beside_other_game_ = o.beside_other_game_;
        lock_ = std::move(o.lock_);
    }
    return *this;
}

SqliteStore::~SqliteStore() {
    finalize_reads();  // a connection with statements left open does not close
    sqlite3_close(db_);
}


void SqliteStore::finalize_reads() {
    has_st_.reset();
    get_st_.reset();
}

Statement* SqliteStore::read_statement(std::unique_ptr<Statement>& slot, const char* sql) {
    if (!slot) {
        auto st = std::make_unique<Statement>(db_, sql);
        if (*st) slot = std::move(st);
    }
    return slot.get();
}

bool SqliteStore::has(std::string_view key) {
    Statement* st = read_statement(has_st_, "SELECT 1 FROM stored_integers WHERE key = ?1");
    if (!st) return false;
    const bool found = st->bind(1, key) && st->next_row();
    st->reset();
    return found;
}

std::int32_t SqliteStore::get(std::string_view key, std::int32_t fallback) {
    Statement* st = read_statement(get_st_, "SELECT value FROM stored_integers WHERE key = ?1");
    if (!st) return fallback;
    std::int32_t v = fallback;
    if (st->bind(1, key) && st->next_row()) {
        // A value edited outside the game may not fit: clamp it into 32 bits.
        const std::int64_t raw = st->integer(0);
        v = raw > INT32_MAX ? INT32_MAX : raw < INT32_MIN ? INT32_MIN : static_cast<std::int32_t>(raw);
    }
    st->reset();
    return v;
}

void SqliteStore::set(std::string_view key, std::int32_t value) {
    // One statement in autocommit mode is one committed transaction.
    // (Preparing reads the schema, so a lock can stop it as well as the write.)
    Statement st(db_,
                 "INSERT INTO stored_integers(key, value) VALUES(?1, ?2) "
                 "ON CONFLICT(key) DO UPDATE SET value = excluded.value");
    const bool saved = st.bind_all(key, value) && st.run();
    // A save that stops taking writes mid-run (a full disk, a long lock) is said once, and
    // shown, until a write goes through again.
    if (!saved && status_.kind == StoreStatus::Kind::saving) {
        std::fprintf(stderr, "sufia: could not save \"%.*s\": %s\n", static_cast<int>(key.size()), key.data(),
                     sqlite3_errmsg(db_));
        status_ = {StoreStatus::Kind::fallback, std::string("saving failed: ") + sqlite3_errmsg(db_)};
        write_failing_ = true;
    } else if (saved && write_failing_) {
        status_ = {StoreStatus::Kind::saving, {}};
        write_failing_ = false;
    }
}

std::filesystem::path data_directory(const std::string& from_command_line) {
    if (!from_command_line.empty()) return from_command_line;
    if (const char* env = std::getenv("SUFIA_DATA_DIR"); env && *env) return env;
    if (const char* xdg = std::getenv("XDG_DATA_HOME"); xdg && *xdg && xdg[0] == '/')
        return std::filesystem::path(xdg) / "sufia";
    if (const char* home = std::getenv("HOME"); home && *home)
        return std::filesystem::path(home) / ".local" / "share" / "sufia";
    return std::filesystem::current_path() / "sufia-data";
}

}  // namespace sufia
