// SQLite: the embedded default. WAL, so readers never wait for the writer, full fsync at
// every commit (a 202 means the result is on disk), and a busy wait for other processes'
// writers (the workers). The connection and its statements are the save's own SQLite layer
// (runtime/store/Database.h, Statement.h); this file only turns its failures into the
// service's exceptions.

#include <memory>

#include "runtime/db/Sql.h"
#include "runtime/store/Database.h"
#include "runtime/store/Statement.h"

namespace sufia::server {

namespace {

class SqliteSql final : public Sql {
public:
    explicit SqliteSql(const std::string& path) {
        const int flags = SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE | SQLITE_OPEN_NOMUTEX | SQLITE_OPEN_NOFOLLOW;
        std::string why;
        db_ = Database::open(path, flags, why);
        // A file that cannot be opened (no such folder, no right to it) stays so: no wait helps.
        if (!db_) throw DbMisconfigured("cannot open the database " + path + ": " + why);
        db_.wait_for_locks(10'000);
        query("PRAGMA journal_mode=WAL", {});
        query("PRAGMA synchronous=FULL", {});
        query("PRAGMA foreign_keys=ON", {});
    }
    ~SqliteSql() override { cache_.clear(); }  // statements go before their connection

    Dialect dialect() const override { return Dialect::Sqlite; }
    bool usable() const override { return static_cast<bool>(db_); }

    std::vector<Row> query(const std::string& sql, const std::vector<Param>& params) override {
        Statement& st = prepare(sql);
        struct Reset {
            Statement& s;
            ~Reset() { s.reset(); }
        } reset{st};
        for (std::size_t i = 0; i < params.size(); ++i) {
            const int at = st.parameter(("$" + std::to_string(i + 1)).c_str());
            if (at == 0) continue;  // a parameter the statement does not use
            const Param& p = params[i];
            const bool bound = std::holds_alternative<std::int64_t>(p)  ? st.bind(at, std::get<std::int64_t>(p))
                               : std::holds_alternative<std::string>(p) ? st.bind(at, std::get<std::string>(p))
                                                                        : st.bind_null(at);
            if (!bound) fail(st.code());
        }
        std::vector<Row> rows;
        std::shared_ptr<std::vector<std::string>> names;
        for (;;) {
            const auto step = st.step();
            if (step == Statement::Step::done) break;
            if (step == Statement::Step::failed) fail(st.code());
            const int n = st.columns();
            if (!names) {
                names = std::make_shared<std::vector<std::string>>();
                for (int c = 0; c < n; ++c) names->emplace_back(st.name(c));
            }
            std::vector<Value> values;
            values.reserve(static_cast<std::size_t>(n));
            for (int c = 0; c < n; ++c) values.push_back(st.is_null(c) ? Value{} : Value{std::string(st.text(c))});
            rows.emplace_back(names, std::move(values));
        }
        return rows;
    }

    void begin() override { query("BEGIN IMMEDIATE", {}); }
    void commit() override { query("COMMIT", {}); }
    void rollback() noexcept override {
        if (db_.in_transaction()) db_.exec("ROLLBACK");
    }

private:
    Statement& prepare(const std::string& sql) {
        for (auto& [text, st] : cache_)
            if (text == sql) return *st;
        auto st = std::make_unique<Statement>(db_, sql);
        if (!*st) fail(st->code());
        cache_.emplace_back(sql, std::move(st));
        return *cache_.back().second;
    }

    [[noreturn]] void fail(int rc) {
        const std::string why = db_.error();
        const int base = rc & 0xff;
        if (rc == SQLITE_CONSTRAINT_UNIQUE || rc == SQLITE_CONSTRAINT_PRIMARYKEY) throw DbConflict(why);
        if (base == SQLITE_BUSY || base == SQLITE_LOCKED || base == SQLITE_IOERR || base == SQLITE_FULL ||
            base == SQLITE_CANTOPEN)
            throw DbUnavailable(why);
        throw std::runtime_error("sqlite: " + why);
    }

    Database db_;
    std::vector<std::pair<std::string, std::unique_ptr<Statement>>> cache_;
};

}  // namespace

std::unique_ptr<Sql> open_sqlite(const std::string& path) { return std::make_unique<SqliteSql>(path); }

}  // namespace sufia::server
