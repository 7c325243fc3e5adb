#pragma once
// One database connection, SQLite or PostgreSQL, behind the few calls the service makes.
// Statements are written once for both, with $1, $2, ... parameters in order of first use
// (SQLite reads them as named parameters); parameters are always bound, never pasted into
// the text. Values come back as text (or null), read by column name: a table whose columns
// were made in another order, or a select list that grows, never shifts one value into
// another's place. Each database gives a column its name or its AS alias; an expression gets
// an alias.

#include <cstdint>
#include <memory>
#include <optional>
#include <stdexcept>
#include <string>
#include <string_view>
#include <variant>
#include <vector>

namespace sufia::server {

using Param = std::variant<std::monostate, std::int64_t, std::string>;
using Value = std::optional<std::string>;

// One value as a number; throws on text that is not one (a broken database).
std::int64_t as_int(const Value& v);

class Row {
public:
    Row() = default;
    Row(std::shared_ptr<const std::vector<std::string>> names, std::vector<Value> values)
        : names_(std::move(names)), values_(std::move(values)) {}
    // Throws on a column the answer does not have (a statement and its reader that disagree).
    const Value& operator[](std::string_view column) const;
    std::int64_t integer(std::string_view column) const { return as_int((*this)[column]); }
    std::string text(std::string_view column) const { return (*this)[column].value_or(""); }
    bool is_null(std::string_view column) const { return !(*this)[column]; }

private:
    std::shared_ptr<const std::vector<std::string>> names_;
    std::vector<Value> values_;
};

enum class Dialect { Sqlite, Postgres };

// The database could not be reached or is busy: the request may be tried again. Its text is
// for the logs only.
struct DbUnavailable : std::runtime_error {
    using std::runtime_error::runtime_error;
};
// The database named cannot be used as configured (it does not exist, or the login is
// refused): trying again will not help, so a process starting on it stops at once.
struct DbMisconfigured : DbUnavailable {
    using DbUnavailable::DbUnavailable;
};
// A uniqueness rule refused a row (a result posted twice at the same moment).
struct DbConflict : std::runtime_error {
    using std::runtime_error::runtime_error;
};

class Sql {
public:
    virtual ~Sql() = default;
    virtual Dialect dialect() const = 0;
    virtual std::vector<Row> query(const std::string& sql, const std::vector<Param>& params = {}) = 0;
    // A write transaction (SQLite: BEGIN IMMEDIATE, so two writers never deadlock).
    virtual void begin() = 0;
    virtual void commit() = 0;
    virtual void rollback() noexcept = 0;
    // False once the connection is lost; the pool then drops it.
    virtual bool usable() const = 0;
};

// Where the data lives: "" or "sqlite:" for DIR/sufia-server.db, "sqlite:PATH", or a
// postgresql:// (or postgres://) URL.
struct DbTarget {
    Dialect dialect = Dialect::Sqlite;
    std::string where;  // the SQLite file, or the PostgreSQL URL
};
DbTarget parse_db_target(const std::string& url, const std::string& data_dir);
// A URL fit for the logs: the password, if any, taken out.
std::string redact_url(const std::string& url);

std::unique_ptr<Sql> open_sqlite(const std::string& path);
std::unique_ptr<Sql> open_postgres(const std::string& url);
std::unique_ptr<Sql> open_sql(const DbTarget& t);

}  // namespace sufia::server
