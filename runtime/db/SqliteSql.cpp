// SQLite: the embedded default. WAL, so readers never wait for the writer, full fsync at
// every commit (a 202 means the result is on disk), and a busy wait for other processes'
// writers (the workers).

#include <sqlite3.h>

#include <thread>

#include "runtime/db/Sql.h"

namespace sufia::server {

namespace {

class SqliteSql final : public Sql {
public:
    explicit SqliteSql(const std::string& path) {
        const int flags = SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE | SQLITE_OPEN_NOMUTEX | SQLITE_OPEN_NOFOLLOW;
        if (sqlite3_open_v2(path.c_str(), &db_, flags, nullptr) != SQLITE_OK) {
            const std::string why = db_ ? sqlite3_errmsg(db_) : "out of memory";
            sqlite3_close(db_);
            db_ = nullptr;
            // A file that cannot be opened (no such folder, no right to it) stays so: no wait helps.
            throw DbMisconfigured("cannot open the database " + path + ": " + why);
        }
        sqlite3_busy_timeout(db_, 10'000);
        query("PRAGMA journal_mode=WAL", {});
        query("PRAGMA synchronous=FULL", {});
        query("PRAGMA foreign_keys=ON", {});
    }
    ~SqliteSql() override {
        for (auto& [text, st] : cache_) sqlite3_finalize(st);
        sqlite3_close(db_);
    }

    Dialect dialect() const override { return Dialect::Sqlite; }
    bool usable() const override { return db_ != nullptr; }

    std::vector<Row> query(const std::string& sql, const std::vector<Param>& params) override {
        sqlite3_stmt* st = prepare(sql);
        struct Reset {
            sqlite3_stmt* s;
            ~Reset() {
                sqlite3_reset(s);
                sqlite3_clear_bindings(s);
            }
        } reset{st};
        for (std::size_t i = 0; i < params.size(); ++i) {
            std::string name = "$";
            name += std::to_string(i + 1);
            const int at = sqlite3_bind_parameter_index(st, name.c_str());
            if (at == 0) continue;  // a parameter the statement does not use
            const Param& p = params[i];
            if (std::holds_alternative<std::int64_t>(p)) sqlite3_bind_int64(st, at, std::get<std::int64_t>(p));
            else if (std::holds_alternative<std::string>(p)) {
                const auto& s = std::get<std::string>(p);
                sqlite3_bind_text(st, at, s.data(), static_cast<int>(s.size()), SQLITE_TRANSIENT);
            } else sqlite3_bind_null(st, at);
        }
        std::vector<Row> rows;
        for (;;) {
            const int rc = sqlite3_step(st);
            if (rc == SQLITE_DONE) break;
            if (rc != SQLITE_ROW) fail(rc);
            Row row;
            const int n = sqlite3_column_count(st);
            for (int c = 0; c < n; ++c) {
                if (sqlite3_column_type(st, c) == SQLITE_NULL) row.emplace_back(std::nullopt);
                else {
                    const auto* text = reinterpret_cast<const char*>(sqlite3_column_text(st, c));
                    row.emplace_back(std::string(text, static_cast<std::size_t>(sqlite3_column_bytes(st, c))));
                }
            }
            rows.push_back(std::move(row));
        }
        return rows;
    }

    void begin() override { query("BEGIN IMMEDIATE", {}); }
    void commit() override { query("COMMIT", {}); }
    void rollback() noexcept override {
        if (!sqlite3_get_autocommit(db_)) sqlite3_exec(db_, "ROLLBACK", nullptr, nullptr, nullptr);
    }

private:
    sqlite3_stmt* prepare(const std::string& sql) {
        for (auto& [text, st] : cache_)
            if (text == sql) return st;
        sqlite3_stmt* st = nullptr;
        const int rc = sqlite3_prepare_v2(db_, sql.c_str(), static_cast<int>(sql.size()), &st, nullptr);
        if (rc != SQLITE_OK) fail(rc);
        cache_.emplace_back(sql, st);
        return st;
    }

    [[noreturn]] void fail(int rc) {
        const std::string why = sqlite3_errmsg(db_);
        const int base = rc & 0xff;
        if (rc == SQLITE_CONSTRAINT_UNIQUE || rc == SQLITE_CONSTRAINT_PRIMARYKEY) throw DbConflict(why);
        if (base == SQLITE_BUSY || base == SQLITE_LOCKED || base == SQLITE_IOERR || base == SQLITE_FULL ||
            base == SQLITE_CANTOPEN)
            throw DbUnavailable(why);
        throw std::runtime_error("sqlite: " + why);
    }

    sqlite3* db_ = nullptr;
    std::vector<std::pair<std::string, sqlite3_stmt*>> cache_;
};

}  // namespace

std::unique_ptr<Sql> open_sqlite(const std::string& path) { return std::make_unique<SqliteSql>(path); }

}  // namespace sufia::server
