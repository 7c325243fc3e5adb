// Board reads on a read replica (--read-database): a PostgreSQL primary and a hot standby
// made from it by pg_basebackup -R, streaming over the primary's socket. The standby serves
// the board while it keeps up; a standby that falls behind (its replay paused) or is stopped
// leaves the reads to the primary within the stated bound, and a result the standby has not
// replayed yet is read on the primary, so no answer goes back in time.

#include <gtest/gtest.h>

#include "runtime/db/Sql.h"
#include "tests/server/Harness.h"

namespace sufia::server::test {
namespace {

// A hot standby of a PgCluster, in a temporary folder of its own.
class Standby {
public:
    explicit Standby(const std::string& primary_url) {
        const auto at = primary_url.find("host=") + 5;
        const std::string primary_dir = primary_url.substr(at, primary_url.find('&', at) - at);
        if (::geteuid() == 0) {
            const passwd* pw = ::getpwnam("nobody");
            if (!pw || ::chown(dir_.path.c_str(), pw->pw_uid, pw->pw_gid) != 0)
                throw std::runtime_error("chown failed");
            as_ = {"runuser", "-u", "nobody", "--"};
        }
        std::string out;
        if (run(cmd({"/usr/lib/postgresql/15/bin/pg_basebackup", "-h", primary_dir, "-U", "sufia", "-D", data(), "-R",
                     "-X", "stream"}),
                &out) != 0)
            throw std::runtime_error("pg_basebackup failed: " + out);
        start();
    }
    ~Standby() { stop(); }
    void start() {
        std::string out;
        if (run(cmd({"/usr/lib/postgresql/15/bin/pg_ctl", "-D", data(), "-l", dir_.path + "/log", "-w", "-t", "60",
                     "-o", "-k " + dir_.path + " -c listen_addresses= -c fsync=off -c max_connections=300", "start"}),
                &out) != 0)
            throw std::runtime_error("the standby did not start: " + out + read_file(dir_.path + "/log"));
    }
    void stop() {
        std::string out;
        run(cmd({"/usr/lib/postgresql/15/bin/pg_ctl", "-D", data(), "-m", "fast", "-w", "stop"}), &out);
    }
    std::string url() const { return "postgresql:///postgres?host=" + dir_.path + "&user=sufia"; }

private:
    std::vector<std::string> cmd(std::vector<std::string> a) const {
        a.insert(a.begin(), as_.begin(), as_.end());
        return a;
    }
    std::string data() const { return dir_.path + "/data"; }
    TempDir dir_;
    std::vector<std::string> as_;
};

// One entry on the board the way the service keeps it: the row and its score's counts.
void rank_directly(Sql& db, std::int64_t player, std::int64_t score) {
    db.query("INSERT INTO entries(board, player, score, result_id) VALUES('time', $1, $2, $1)", {player, score});
    db.query(
        "INSERT INTO score_counts(board, score, n) VALUES('time', $1, 1) "
        "ON CONFLICT(board, score) DO UPDATE SET n = score_counts.n + 1",
        {score});
    db.query(
        "INSERT INTO score_buckets(board, bucket, n) VALUES('time', $1, 1) "
        "ON CONFLICT(board, bucket) DO UPDATE SET n = score_buckets.n + 1",
        {score / 64});
}

bool top_has(Http& http, std::int64_t player) {
    const Reply r = http.get("/v1/boards/time/top?n=100");
    if (r.status != 200) return false;
    for (const auto& e : r.body["entries"])
        if (e["player"] == std::to_string(player)) return true;
    return false;
}

TEST(ServerReplica, ReadsFollowTheStandbyWhileItKeepsUpAndThePrimaryOtherwise) {
    TempDir dir;
    PgCluster pg;
    Standby standby(pg.url());
    ServerProcess server({"--listen", "127.0.0.1:0", "--workers", "0", "--data-dir", dir.path + "/data", "--database",
                          pg.url(), "--read-database", standby.url(), "--read-max-lag-seconds", "1"},
                         dir.path + "/server.log");
    ASSERT_GT(server.port(), 0) << server.log();
    Http http(server.port());
    auto primary = open_postgres(pg.url());
    auto replica = open_postgres(standby.url());
    auto wait_until = [](double secs, const std::function<bool()>& ok) {
        const auto until = std::chrono::steady_clock::now() + std::chrono::duration<double>(secs);
        while (std::chrono::steady_clock::now() < until) {
            if (ok()) return true;
            std::this_thread::sleep_for(std::chrono::milliseconds(50));
        }
        return false;
    };
    auto events = [&](const std::string& e) { return log_events(server.log(), e).size(); };
    ASSERT_TRUE(wait_until(10, [&] { return events("replica_serving") == 1; })) << server.log();

    // Kept up: an entry on the primary shows through the standby.
    rank_directly(*primary, 1001, 500);
    EXPECT_TRUE(wait_until(5, [&] { return top_has(http, 1001); }));

    // Behind: the standby's replay paused, a new entry still shows, from the primary, within
    // the bound (a second of lag, a quarter-second between looks) and slack for a busy machine.
    replica->query("SELECT pg_wal_replay_pause()");
    rank_directly(*primary, 1002, 700);
    EXPECT_TRUE(wait_until(4, [&] { return top_has(http, 1002); })) << server.log();
    EXPECT_GE(events("replica_behind"), 1u);
    // A player's own newer best is read on the primary even before the lag counts as too much.
    replica->query("SELECT pg_wal_replay_resume()");
    ASSERT_TRUE(wait_until(10, [&] { return events("replica_serving") == 2; })) << server.log();
    replica->query("SELECT pg_wal_replay_pause()");
    primary->query("UPDATE entries SET score = 900, result_id = 5555 WHERE player = 1001");
    const Reply around = http.get("/v1/boards/time/around/1001?n=0");
    ASSERT_EQ(around.status, 200);
    ASSERT_EQ(around.body["entries"].size(), 1u);
    EXPECT_EQ(around.body["entries"][0]["score"], 900);
    replica->query("SELECT pg_wal_replay_resume()");
    ASSERT_TRUE(wait_until(10, [&] { return top_has(http, 1002); }));

    // Stopped: every read answered, by the primary, and the standby serves again once back.
    const auto serving = events("replica_serving");
    standby.stop();
    rank_directly(*primary, 1003, 800);
    for (int i = 0; i < 20; ++i) ASSERT_EQ(http.get("/v1/boards/time/top").status, 200);
    EXPECT_TRUE(top_has(http, 1003));
    standby.start();
    EXPECT_TRUE(wait_until(15, [&] { return events("replica_serving") > serving; })) << server.log();
    EXPECT_TRUE(top_has(http, 1003));
}

}  // namespace
}  // namespace sufia::server::test
