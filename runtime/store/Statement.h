#pragma once
// A prepared SQLite statement that finalises itself: the one statement layer of the game's save
// and of the server's SQLite database. Like Database, it never throws: a call that fails says
// so in its result (false, or Step::failed), and code() and the connection's error() tell why;
// each caller decides what a failure means to it. `st` is null when the SQL did not prepare
// (and stays public for the few callers that drive SQLite's own calls).

#include <sqlite3.h>

#include <cstdint>
#include <string_view>

#include "runtime/store/Database.h"

namespace sufia {

struct Statement {
    sqlite3_stmt* st = nullptr;
    Statement(sqlite3* db, std::string_view sql) {
        code_ = sqlite3_prepare_v2(db, sql.data(), static_cast<int>(sql.size()), &st, nullptr);
        if (code_ != SQLITE_OK) {
            sqlite3_finalize(st);
            st = nullptr;
        }
    }
    Statement(const Database& db, std::string_view sql) : Statement(db.db_, sql) {}
    ~Statement() { sqlite3_finalize(st); }
    Statement(const Statement&) = delete;
    Statement& operator=(const Statement&) = delete;
    explicit operator bool() const { return st != nullptr; }

    // Parameters count from 1; `parameter` finds a named one ("$1", ":key"), 0 when unused.
    int parameter(const char* name) const { return st ? sqlite3_bind_parameter_index(st, name) : 0; }
    bool bind(int i, std::int64_t v) { return st && done(sqlite3_bind_int64(st, i, v)); }
    bool bind(int i, std::string_view s) {
        return st && done(sqlite3_bind_text(st, i, s.data(), static_cast<int>(s.size()), SQLITE_TRANSIENT));
    }
    bool bind_null(int i) { return st && done(sqlite3_bind_null(st, i)); }
    // Binds the values to ?1, ?2, ... in order; false at the first that fails.
    template <typename... T>
    bool bind_all(const T&... values) {
        int i = 0;
        return (bind_value(++i, values) && ...);
    }

    enum class Step { row, done, failed };
    Step step() {
        if (!st) return Step::failed;
        code_ = sqlite3_step(st);
        return code_ == SQLITE_ROW ? Step::row : code_ == SQLITE_DONE ? Step::done : Step::failed;
    }
    bool next_row() { return step() == Step::row; }
    bool run() { return step() == Step::done; }  // a statement that returns no row
    // Ready to run again, with no value bound; holds no lock after.
    void reset() {
        if (!st) return;
        sqlite3_reset(st);
        sqlite3_clear_bindings(st);
    }
    // The last call's result code (extended when the connection asks for them).
    int code() const { return code_; }

    // The current row's columns.
    int columns() const { return st ? sqlite3_column_count(st) : 0; }
    const char* name(int c) const { return sqlite3_column_name(st, c); }
    bool is_null(int c) const { return sqlite3_column_type(st, c) == SQLITE_NULL; }
    bool is_integer(int c) const { return sqlite3_column_type(st, c) == SQLITE_INTEGER; }
    std::int64_t integer(int c) const { return sqlite3_column_int64(st, c); }
    std::string_view text(int c) const {
        const auto* p = reinterpret_cast<const char*>(sqlite3_column_text(st, c));
        return p ? std::string_view(p, static_cast<std::size_t>(sqlite3_column_bytes(st, c))) : std::string_view();
    }

private:
    bool bind_value(int i, std::string_view s) { return bind(i, s); }
    bool bind_value(int i, std::int64_t v) { return bind(i, v); }
    bool bind_value(int i, int v) { return bind(i, std::int64_t{v}); }
    bool done(int rc) {
        code_ = rc;
        return rc == SQLITE_OK;
    }
    int code_ = SQLITE_OK;
};

}  // namespace sufia
