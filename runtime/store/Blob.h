#pragma once
// One value of a row opened for reading or writing in pieces (SQLite's incremental I/O), so
// that a large value is never held in memory whole; closes itself. `blob` is null when the
// value cannot be opened (no such row, or not a text or blob).

#include <sqlite3.h>

#include <cstdint>

#include "runtime/store/Database.h"

namespace sufia {

struct Blob {
    sqlite3_blob* blob = nullptr;
    Blob(const Database& db, const char* table, const char* column, std::int64_t row, bool write) {
        if (!db.db_ || sqlite3_blob_open(db.db_, "main", table, column, row, write ? 1 : 0, &blob) != SQLITE_OK) {
            sqlite3_blob_close(blob);
            blob = nullptr;
        }
    }
    ~Blob() { sqlite3_blob_close(blob); }
    Blob(const Blob&) = delete;
    Blob& operator=(const Blob&) = delete;
    int bytes() const { return blob ? sqlite3_blob_bytes(blob) : 0; }
    bool read(void* to, int n, int at) const { return blob && sqlite3_blob_read(blob, to, n, at) == SQLITE_OK; }
    bool write(const void* from, int n, int at) const {
        return blob && sqlite3_blob_write(blob, from, n, at) == SQLITE_OK;
    }
};

}  // namespace sufia
