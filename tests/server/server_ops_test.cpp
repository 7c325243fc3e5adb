// What the operators are told: a database that does not exist or a folder that is not there
// stops the server at once with one line; a full or read-only database is "unavailable" on
// both databases (server_fault_test.cpp shows what a client then gets); /metrics can live on a
// listener of its own.

#include <gtest/gtest.h>

#include "runtime/db/Sql.h"
#include "server/Schema.h"
#include "tests/server/Harness.h"

namespace sufia::server::test {
namespace {

TEST(ServerOps, ADatabaseThatCannotBeUsedIsOneLineAndExitTwoAtOnce) {
    TempDir dir;
    PgCluster pg;
    std::string no_db = pg.url(), no_role = pg.url();
    no_db.replace(no_db.find("/postgres?"), 10, "/no_such_db?");
    no_role.replace(no_role.find("user=sufia"), 10, "user=no_such_role");
    const std::string missing = "sqlite:" + dir.path + "/no/such/dir/x.db";
    // Databases a newer build has migrated past this build's schema.
    const std::string newer_file = dir.path + "/newer.db";
    std::string newer_pg = pg.url();
    newer_pg.replace(newer_pg.find("/postgres?"), 10, "/newer?");
    open_postgres(pg.url())->query("CREATE DATABASE newer");
    std::unique_ptr<Sql> newer[] = {open_sqlite(newer_file), open_postgres(newer_pg)};
    for (auto& db : newer) {
        migrate_schema(*db);
        db->query("INSERT INTO schema_version(version, applied_at, what) VALUES(1000, 0, 'a newer build')");
    }
    const std::vector<std::vector<std::string>> cases = {
        {"--database", missing, "--listen", "127.0.0.1:0"},
        {"worker", "--database", missing},
        {"--database", "sqlite:" + dir.path, "--listen", "127.0.0.1:0"},  // a folder, not a file
        {"--database", no_db, "--listen", "127.0.0.1:0"},
        {"worker", "--database", no_role},
        {"--database", "sqlite:" + newer_file, "--listen", "127.0.0.1:0"},
        {"worker", "--database", newer_pg},
    };
    int n = 0;
    for (const auto& args : cases) {
        SCOPED_TRACE(args[0] + " " + args[args[0] == "worker" ? 2 : 1]);
        const std::string log = dir.path + "/start" + std::to_string(n++) + ".log";
        const auto t0 = std::chrono::steady_clock::now();
        ServerProcess s(args, log);
        const int status = s.wait();
        // Not the 30 s a database still starting is given.
        EXPECT_LT(std::chrono::steady_clock::now() - t0, std::chrono::seconds(15));
        EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 2) << read_file(log);
        const std::string text = read_file(log);
        EXPECT_EQ(std::count(text.begin(), text.end(), '\n'), 1) << text;
        if (args.back().find("newer") != std::string::npos || args[1].find("newer") != std::string::npos) {
            EXPECT_NE(text.find("version 1000, newer than this build"), std::string::npos) << text;
        }
    }
    EXPECT_FALSE(std::filesystem::exists(dir.path + "/no"));
}

// SQLite with no room left, PostgreSQL turned read-only: the same "unavailable" to the service.
TEST(ServerOps, AFullOrReadOnlyDatabaseIsUnavailableOnBoth) {
    TempDir dir;
    auto lite = open_sqlite(dir.path + "/full.db");
    lite->query("CREATE TABLE t(x BLOB)");
    const std::int64_t pages = lite->query("PRAGMA page_count").at(0).integer("page_count");
    lite->query("PRAGMA max_page_count = " + std::to_string(pages + 2));
    EXPECT_THROW(for (int i = 0; i < 100; ++i) lite->query("INSERT INTO t VALUES(zeroblob(4096))"), DbUnavailable);

    PgCluster pg;
    auto admin = open_postgres(pg.url());
    admin->query("CREATE TABLE t(x INTEGER)");
    admin->query("ALTER SYSTEM SET default_transaction_read_only = on");
    admin->query("SELECT pg_reload_conf()");
    auto conn = open_postgres(pg.url());
    conn->begin();
    EXPECT_THROW(conn->query("INSERT INTO t VALUES(1)"), DbUnavailable);
    conn->rollback();
}

// A uniqueness rule refusing a row is a conflict the service handles (a name taken at the same
// moment), the same on both databases, never a plain failure.
TEST(ServerOps, ARowAUniqueRuleRefusesIsAConflictOnBoth) {
    TempDir dir;
    PgCluster pg;
    std::unique_ptr<Sql> both[] = {open_sqlite(dir.path + "/unique.db"), open_postgres(pg.url())};
    for (auto& db : both) {
        db->query("CREATE TABLE u(k TEXT PRIMARY KEY, v TEXT UNIQUE)");
        db->query("INSERT INTO u VALUES('a', 'x')");
        EXPECT_THROW(db->query("INSERT INTO u VALUES('a', 'y')"), DbConflict);
        EXPECT_THROW(db->query("INSERT INTO u VALUES('b', 'x')"), DbConflict);
        EXPECT_EQ(db->query("SELECT COUNT(*) AS n FROM u").at(0).integer("n"), 1);
    }
}

TEST(ServerOps, MetricsCanHaveAListenerOfTheirOwn) {
    TempDir dir;
    ServerProcess server({"--listen", "127.0.0.1:0", "--data-dir", dir.path + "/data", "--workers", "0",
                          "--metrics-listen", "127.0.0.1:0"},
                         dir.path + "/server.log");
    ASSERT_GT(server.port(), 0) << server.log();
    Http http(server.port());
    EXPECT_EQ(http.get("/healthz").status, 200);
    // /metrics is on its own listener only.
    EXPECT_EQ(http.get("/metrics").status, 404);
    const auto lines = log_events(server.log(), "metrics_listening");
    ASSERT_EQ(lines.size(), 1u);
    httplib::Client scraper("127.0.0.1", lines[0].value("port", 0));
    const auto metrics = scraper.Get("/metrics");
    ASSERT_TRUE(metrics);
    EXPECT_EQ(metrics->status, 200);
    EXPECT_NE(metrics->body.find("sufia_queue_length 0\n"), std::string::npos) << metrics->body;
    const auto health = scraper.Get("/healthz");
    ASSERT_TRUE(health);
    EXPECT_EQ(health->status, 200);
}

}  // namespace
}  // namespace sufia::server::test
