#pragma once
// The server's schema as numbered migrations, one list for SQLite and PostgreSQL. Each
// database records the migrations it has had in `schema_version`; a start applies the missing
// ones in order, in one transaction, so a database is always at one version of the list. A
// database made before versions were recorded (its tables but no `schema_version`) is taken as
// it stands: migration 1 makes only what such a database lacks, and records version 1. A
// database at a version this build does not know is refused, untouched.

#include <string>
#include <string_view>
#include <vector>

#include "runtime/db/Sql.h"

namespace sufia::server {

struct Migration {
    int version = 0;                      // 1, 2, ... in order, without gaps
    std::string what;                     // a few words for the log and the version table
    std::vector<std::string> statements;  // in the dialect-neutral text below
};

// The build's migrations. Never edit one that has shipped: add the next.
const std::vector<Migration>& server_migrations();

// The one place the two databases' schemas differ: `{id}` is a key numbered by the database,
// `{key}` a 64-bit key the writer gives.
std::string dialect_sql(std::string_view text, Dialect d);

// A database of a newer build: its schema is not this build's to read or change.
struct SchemaTooNew : DbMisconfigured {
    using DbMisconfigured::DbMisconfigured;
};

struct Migrated {
    int from = 0;  // the version found (0: none recorded)
    int to = 0;    // the version now
};

// Brings the database to the last of `migrations` (safe from many processes at once). Throws
// SchemaTooNew for a newer database; a statement that fails rolls back every step of the run.
Migrated migrate_schema(Sql& db, const std::vector<Migration>& migrations = server_migrations());

// Throws SchemaTooNew when `found` is past the last of `migrations`.
void refuse_unknown_version(int found, const std::vector<Migration>& migrations = server_migrations());

// The version a database records, without writing (0: none); for a read-only connection.
int schema_version(Sql& db);

}  // namespace sufia::server
