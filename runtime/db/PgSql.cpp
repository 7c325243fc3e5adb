// PostgreSQL through libpqxx: the deployment beyond one machine. A pooled connection that
// died while it sat idle (a restarted server, a network cut) is opened again on its next use,
// before anything was sent on it, so the request that finds it dead does not fail; one that
// breaks mid-transaction says so and is dropped by the pool.

#include <pqxx/pqxx>

#include <memory>
#include <unordered_map>

#include "runtime/db/Sql.h"

namespace sufia::server {

namespace {

class PgSql final : public Sql {
public:
    explicit PgSql(const std::string& url) : url_(url) { connect(); }
    ~PgSql() override { tx_.reset(); }

    Dialect dialect() const override { return Dialect::Postgres; }
    bool usable() const override { return !broken_ && conn_ && conn_->is_open(); }

    std::vector<Row> query(const std::string& sql, const std::vector<Param>& params) override {
        if (tx_) return run(sql, params);
        try {
            return run(sql, params);
        } catch (const DbUnavailable&) {
            if (!broken_) throw;
            // Outside a transaction this is a read: on a connection that died while it sat in
            // the pool, it is sent once more on a new one.
            connect();
            return run(sql, params);
        }
    }

    std::vector<Row> run(const std::string& sql, const std::vector<Param>& params) {
        std::vector<std::optional<std::string>> values;
        values.reserve(params.size());
        for (const Param& p : params) {
            if (std::holds_alternative<std::int64_t>(p)) values.emplace_back(std::to_string(std::get<std::int64_t>(p)));
            else if (std::holds_alternative<std::string>(p)) values.emplace_back(std::get<std::string>(p));
            else values.emplace_back(std::nullopt);
        }
        try {
            // Statements are prepared once per connection: planning a rank read costs more
            // than running it.
            const std::string* name = prepared(sql);
            auto exec = [&](pqxx::transaction_base& tx) {
                return name ? tx.exec_prepared(*name, pqxx::prepare::make_dynamic_params(values))
                            : tx.exec_params(sql, pqxx::prepare::make_dynamic_params(values));
            };
            pqxx::result r;
            if (tx_) {
                r = exec(*tx_);
            } else {
                pqxx::nontransaction once(*conn_);
                r = exec(once);
            }
            auto names = std::make_shared<std::vector<std::string>>();
            for (pqxx::row::size_type c = 0; c < r.columns(); ++c) names->emplace_back(r.column_name(c));
            std::vector<Row> rows;
            rows.reserve(r.size());
            for (const auto& row : r) {
                std::vector<Value> fields;
                fields.reserve(row.size());
                for (const auto& f : row) fields.emplace_back(f.is_null() ? Value{} : Value{f.c_str()});
                rows.emplace_back(names, std::move(fields));
            }
            return rows;
        } catch (const pqxx::broken_connection& e) {
            broken_ = true;
            throw DbUnavailable(std::string("PostgreSQL connection lost: ") + e.what());
        } catch (const pqxx::unique_violation& e) {
            throw DbConflict(e.what());
        } catch (const pqxx::serialization_failure& e) {
            throw DbUnavailable(e.what());
        } catch (const pqxx::deadlock_detected& e) {
            throw DbUnavailable(e.what());
        } catch (const pqxx::sql_error& e) {
            // The server going away mid-statement (admin shutdown) arrives as an SQL error.
            if (!conn_->is_open()) broken_ = true;
            const std::string state = e.sqlstate();
            if (broken_ || state.rfind("57P", 0) == 0 || state.rfind("08", 0) == 0) {
                broken_ = true;
                throw DbUnavailable(e.what());
            }
            // Out of disk, memory or connections (class 53), or a database that takes no
            // writes (a read-only transaction): unavailable for now, as on SQLite.
            if (state.rfind("53", 0) == 0 || state == "25006" || state == "55P03") throw DbUnavailable(e.what());
            throw std::runtime_error(std::string("postgresql: ") + e.what());
        }
    }

    void begin() override {
        for (int round = 0;; ++round) {
            try {
                if (broken_ || !conn_) connect();
                tx_ = std::make_unique<pqxx::work>(*conn_);
                return;
            } catch (const DbUnavailable&) {
                throw;
            } catch (const std::exception& e) {
                broken_ = true;
                // It died while idle: nothing had begun, so a new connection is as good.
                if (round == 0) continue;
                throw DbUnavailable(e.what());
            }
        }
    }
    void commit() override {
        try {
            tx_->commit();
            tx_.reset();
        } catch (const pqxx::broken_connection& e) {
            tx_.reset();
            broken_ = true;
            throw DbUnavailable(e.what());
        } catch (const pqxx::in_doubt_error& e) {
            tx_.reset();
            broken_ = true;
            throw DbUnavailable(e.what());
        } catch (...) {
            tx_.reset();
            throw;
        }
    }
    void rollback() noexcept override {
        try {
            if (tx_) tx_->abort();
        } catch (...) {
            broken_ = true;
        }
        tx_.reset();
    }

private:
    void connect() {
        tx_.reset();
        names_.clear();  // prepared statements belong to the old connection
        conn_.reset();
        try {
            conn_ = std::make_unique<pqxx::connection>(url_);
            broken_ = false;
        } catch (const std::exception& e) {
            broken_ = true;
            const std::string what = e.what();
            // A missing database or role, or a refused login, stays so however often it is tried.
            if (what.find("does not exist") != std::string::npos ||
                what.find("authentication failed") != std::string::npos)
                throw DbMisconfigured("PostgreSQL refuses the connection: " + first_line(what));
            throw DbUnavailable("cannot reach PostgreSQL: " + first_line(what));
        }
    }
    static std::string first_line(const std::string& s) { return s.substr(0, s.find('\n')); }

    // The prepared name of a statement that can be prepared (not DDL or VACUUM, which run
    // as they are), declaring it on first use.
    const std::string* prepared(const std::string& sql) {
        // The pointer stays good as the map grows, since unordered_map does not move its elements
        // on a rehash.
        if (const auto it = names_.find(sql); it != names_.end()) return &it->second;
        static const char* const kinds[] = {"SELECT", "INSERT", "UPDATE", "DELETE", "WITH"};
        bool can = false;
        // A match at position 0 only, and case counts: "select 1" or a leading blank goes
        // unprepared through exec_params.
        for (const char* k : kinds) can = can || sql.rfind(k, 0) == 0;
        if (!can) return nullptr;
        std::string name = "s";
        name += std::to_string(names_.size());
        // The name is stored only after prepare() succeeds. If it throws, the map is unchanged and
        // the next statement gets the same number.
        conn_->prepare(name, sql);
        return &names_.emplace(sql, std::move(name)).first->second;
    }

    std::string url_;
    std::unique_ptr<pqxx::connection> conn_;
    std::unordered_map<std::string, std::string> names_;
    std::unique_ptr<pqxx::work> tx_;
    bool broken_ = false;
};

}  // namespace

std::unique_ptr<Sql> open_postgres(const std::string& url) { return std::make_unique<PgSql>(url); }

}  // namespace sufia::server
