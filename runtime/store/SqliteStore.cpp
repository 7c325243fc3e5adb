#include "runtime/store/SqliteStore.h"

#include <sqlite3.h>

#include <cstdio>
#include <cstdlib>
#include <system_error>

namespace sufia {

namespace {

bool exec(sqlite3* db, const char* sql) {
    return sqlite3_exec(db, sql, nullptr, nullptr, nullptr) == SQLITE_OK;
}

// Checks that the file is a database we can read and write, with our table in place.
bool usable(sqlite3* db) {
    if (!exec(db, "PRAGMA busy_timeout = 2000")) return false;
    sqlite3_stmt* st = nullptr;
    bool ok = sqlite3_prepare_v2(db, "PRAGMA quick_check", -1, &st, nullptr) == SQLITE_OK &&
              sqlite3_step(st) == SQLITE_ROW &&
              std::string_view(reinterpret_cast<const char*>(sqlite3_column_text(st, 0))) == "ok";
    sqlite3_finalize(st);
    return ok && exec(db, "CREATE TABLE IF NOT EXISTS stored_integers ("
                          "key TEXT PRIMARY KEY NOT NULL, value INTEGER NOT NULL)");
}

sqlite3* open_file(const std::string& name) {
    sqlite3* db = nullptr;
    if (sqlite3_open_v2(name.c_str(), &db, SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE, nullptr) !=
        SQLITE_OK) {
        sqlite3_close(db);
        return nullptr;
    }
    return db;
}

std::filesystem::path aside_name(const std::filesystem::path& file) {
    for (int n = 1;; ++n) {
        std::filesystem::path p = file;
        p += ".corrupt-" + std::to_string(n);
        std::error_code ec;
        if (!std::filesystem::exists(p, ec)) return p;
    }
}

}  // namespace

SqliteStore SqliteStore::open(const std::filesystem::path& file) {
    SqliteStore s;
    const std::string name = file.string();
    if (name == ":memory:") {
        s.db_ = open_file(name);
        if (!s.db_ || !usable(s.db_) || !s.prepare()) std::abort();  // cannot happen in memory
        return s;
    }
    std::error_code ec;
    if (file.has_parent_path()) std::filesystem::create_directories(file.parent_path(), ec);
    s.db_ = open_file(name);
    if (s.db_ && usable(s.db_)) {
        s.persistent_ = true;
        return s;
    }
    sqlite3_close(s.db_);
    s.db_ = nullptr;
    // Keep what was there for the player to recover; start a fresh store beside it.
    if (std::filesystem::exists(file, ec)) {
        const auto aside = aside_name(file);
        std::filesystem::rename(file, aside, ec);
        if (!ec) {
            s.moved_aside_ = aside.string();
            std::fprintf(stderr, "sufia: saved progress in %s was unreadable; kept it as %s and started afresh\n",
                         name.c_str(), s.moved_aside_.c_str());
            s.db_ = open_file(name);
            if (s.db_ && usable(s.db_)) {
                s.persistent_ = true;
                return s;
            }
            sqlite3_close(s.db_);
            s.db_ = nullptr;
        }
    }
    std::fprintf(stderr, "sufia: cannot keep saved progress in %s; progress of this run will not be saved\n",
                 name.c_str());
    s.db_ = open_file(":memory:");
    if (!s.db_ || !usable(s.db_)) std::abort();
    return s;
}

bool SqliteStore::prepare() { return db_ != nullptr; }

SqliteStore::SqliteStore(SqliteStore&& o) noexcept
    : db_(o.db_), moved_aside_(std::move(o.moved_aside_)), persistent_(o.persistent_) {
    o.db_ = nullptr;
}

SqliteStore& SqliteStore::operator=(SqliteStore&& o) noexcept {
    if (this != &o) {
        sqlite3_close(db_);
        db_ = o.db_;
        o.db_ = nullptr;
        moved_aside_ = std::move(o.moved_aside_);
        persistent_ = o.persistent_;
    }
    return *this;
}

SqliteStore::~SqliteStore() { sqlite3_close(db_); }

bool SqliteStore::has(std::string_view key) {
    sqlite3_stmt* st = nullptr;
    if (sqlite3_prepare_v2(db_, "SELECT 1 FROM stored_integers WHERE key = ?1", -1, &st, nullptr) != SQLITE_OK)
        return false;
    sqlite3_bind_text(st, 1, key.data(), static_cast<int>(key.size()), SQLITE_TRANSIENT);
    const bool found = sqlite3_step(st) == SQLITE_ROW;
    sqlite3_finalize(st);
    return found;
}

std::int32_t SqliteStore::get(std::string_view key, std::int32_t fallback) {
    sqlite3_stmt* st = nullptr;
    if (sqlite3_prepare_v2(db_, "SELECT value FROM stored_integers WHERE key = ?1", -1, &st, nullptr) !=
        SQLITE_OK)
        return fallback;
    sqlite3_bind_text(st, 1, key.data(), static_cast<int>(key.size()), SQLITE_TRANSIENT);
    std::int32_t v = fallback;
    if (sqlite3_step(st) == SQLITE_ROW) {
        // A value edited outside the game may not fit: clamp it into 32 bits.
        const sqlite3_int64 raw = sqlite3_column_int64(st, 0);
        v = raw > INT32_MAX ? INT32_MAX : raw < INT32_MIN ? INT32_MIN : static_cast<std::int32_t>(raw);
    }
    sqlite3_finalize(st);
    return v;
}

void SqliteStore::set(std::string_view key, std::int32_t value) {
    // One statement in autocommit mode is one committed transaction.
    sqlite3_stmt* st = nullptr;
    if (sqlite3_prepare_v2(db_,
                           "INSERT INTO stored_integers(key, value) VALUES(?1, ?2) "
                           "ON CONFLICT(key) DO UPDATE SET value = excluded.value",
                           -1, &st, nullptr) != SQLITE_OK)
        return;
    sqlite3_bind_text(st, 1, key.data(), static_cast<int>(key.size()), SQLITE_TRANSIENT);
    sqlite3_bind_int(st, 2, value);
    if (sqlite3_step(st) != SQLITE_DONE)
        std::fprintf(stderr, "sufia: could not save \"%.*s\": %s\n", static_cast<int>(key.size()), key.data(),
                     sqlite3_errmsg(db_));
    sqlite3_finalize(st);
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
