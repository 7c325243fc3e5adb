#pragma once
// A prepared SQLite statement that finalises itself; `st` is null when the SQL did not prepare.

#include <sqlite3.h>

#include "runtime/store/Database.h"

namespace sufia {

struct Statement {
    sqlite3_stmt* st = nullptr;
    Statement(sqlite3* db, const char* sql) {
        if (sqlite3_prepare_v2(db, sql, -1, &st, nullptr) != SQLITE_OK) st = nullptr;
    }
    Statement(const Database& db, const char* sql) : Statement(db.db_, sql) {}
    ~Statement() { sqlite3_finalize(st); }
    Statement(const Statement&) = delete;
    Statement& operator=(const Statement&) = delete;
    explicit operator bool() const { return st != nullptr; }
};

}  // namespace sufia
