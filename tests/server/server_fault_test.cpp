// Faults under load, on both databases: kill -9 of the server and of a worker loses no
// accepted result and writes no verdict twice; SIGTERM releases the job under way; a
// restarted PostgreSQL is reached again, with no request failing on a dead pooled connection;
// a full queue turns results away (to be sent again) and loses none; a database that takes no
// writes fails /healthz and asks writes to wait, the same on both.

#include <gtest/gtest.h>

#include <atomic>
#include <functional>
#include <map>
#include <mutex>
#include <set>

#include "runtime/db/Sql.h"
#include "tests/server/Harness.h"

namespace sufia::server::test {
namespace {

class ServerFaults : public ::testing::TestWithParam<std::string> {
protected:
    void SetUp() override {
        if (GetParam() == "postgresql") pg = std::make_unique<PgCluster>();
    }
    std::string database() const { return pg ? pg->url() : "sqlite:" + dir.path + "/data/sufia-server.db"; }
    std::vector<std::string> args(std::vector<std::string> extra) const {
        std::vector<std::string> a = {"--listen",
                                      "127.0.0.1:0",
                                      "--data-dir",
                                      dir.path + "/data",
                                      "--database",
                                      database(),
                                      "--rate-per-player",
                                      "1000",
                                      "--burst-per-player",
                                      "1000",
                                      "--rate-per-address",
                                      "100000",
                                      "--burst-per-address",
                                      "100000",
                                      "--signups-per-address",
                                      "1000",
                                      "--signup-burst",
                                      "1000",
                                      "--lease-seconds",
                                      "3",
                                      "--poll-ms",
                                      "50"};
        a.insert(a.end(), extra.begin(), extra.end());
        return a;
    }
    std::unique_ptr<ServerProcess> start(std::vector<std::string> extra) {
        auto s = std::make_unique<ServerProcess>(args(std::move(extra)), dir.path + "/server.log");
        EXPECT_GT(s->port(), 0) << s->log();
        return s;
    }
    std::unique_ptr<Sql> db() const { return open_sql(parse_db_target(database(), dir.path + "/data")); }
    std::int64_t count(const std::string& sql) const {
        return db()->query("SELECT (" + sql + ") AS n", {}).at(0).integer("n");
    }

    // Verdict lines per result in the log: a verdict is written once or not at all.
    std::map<std::string, int> verdicts_logged() const {
        std::map<std::string, int> n;
        // A log line without a result id is counted under "-1".
        for (const json& e : log_events(read_file(dir.path + "/server.log"), "verdict"))
            ++n[std::to_string(e.value("result", -1))];
        return n;
    }

    // Waits until no result is pending; false after the timeout.
    bool drained(double timeout_s) const {
        const auto until = std::chrono::steady_clock::now() + std::chrono::duration<double>(timeout_s);
        while (std::chrono::steady_clock::now() < until) {
            // An empty table also counts as drained, so results must have been accepted before
            // this is called.
            if (count("SELECT COUNT(*) FROM results WHERE status = 'pending'") == 0) return true;
            std::this_thread::sleep_for(std::chrono::milliseconds(250));
        }
        return false;
    }

    TempDir dir;
    std::unique_ptr<PgCluster> pg;
};

// The pids come in the order the workers were logged and may include some that have ended since,
// so read them before a restart.
std::vector<pid_t> worker_pids(const std::string& log) {
    std::vector<pid_t> out;
    for (const json& e : log_events(log, "worker_started")) out.push_back(e.value("pid", -1));
    return out;
}

TEST_P(ServerFaults, KillNineUnderLoadLosesNoResultAndVerifiesNoneTwice) {
    auto server = start({"--workers", "2"});
    std::atomic<int> port{server->port()};
    std::mutex m;
    std::set<std::string> accepted;
    std::atomic<bool> failed{false};
    constexpr int kClients = 8, kEach = 5;
    auto client = [&](int c) {
        // Every call is sent again until the server answers it: after a crash the same result
        // comes back with the id it got before it was lost in flight.
        auto until_answered = [&](auto call) {
            for (int tries = 0; tries < 400; ++tries) {
                Http http(port.load());
                const Reply r = call(http);
                if (r.status != 0 && r.status != 503) return r;
                std::this_thread::sleep_for(std::chrono::milliseconds(100));
            }
            failed = true;
            return Reply{};
        };
        const Reply p = until_answered([](Http& h) { return h.post("/v1/players", "{}"); });
        if (p.status != 201) return;
        const Player me{p.body["player"], p.body["token"]};
        for (int i = 0; i < kEach && !failed; ++i) {
            const Reply pl = until_answered([&](Http& h) { return h.post("/v1/plays", R"({"board":"time"})", me.token); });
            if (pl.status != 201) return;
            const std::string body = result_body("time", pl.body["play"], 100 + c, "ab",
                                                 short_replay(std::stoull(pl.body["seed"].get<std::string>()), 6));
            const Reply r = until_answered([&](Http& h) { return h.post("/v1/results", body, me.token); });
            if (r.status != 202 && r.status != 200) {
                failed = true;
                return;
            }
            std::lock_guard lock(m);
            accepted.insert(r.body["result_id"].get<std::string>());
        }
    };
    std::vector<std::thread> clients;
    for (int c = 0; c < kClients; ++c) clients.emplace_back(client, c);

    // A worker is killed mid-work, then the whole server; it is started again on the same data.
    std::this_thread::sleep_for(std::chrono::milliseconds(1500));
    const auto workers = worker_pids(server->log());
    ASSERT_FALSE(workers.empty());
    ::kill(workers.front(), SIGKILL);
    std::this_thread::sleep_for(std::chrono::milliseconds(1500));
    server->signal(SIGKILL);
    server->wait();
    std::this_thread::sleep_for(std::chrono::milliseconds(500));
    auto again = start({"--workers", "2"});
    port = again->port();
    for (auto& t : clients) t.join();
    ASSERT_FALSE(failed.load());
    EXPECT_EQ(accepted.size(), static_cast<std::size_t>(kClients * kEach));

    ASSERT_TRUE(drained(180)) << again->log();
    // Every accepted result is there, has its verdict, and each verdict was written once.
    auto conn = db();
    for (const std::string& id : accepted) {
        const auto rows = conn->query("SELECT status FROM results WHERE id = $1", {std::int64_t{std::stoll(id)}});
        ASSERT_EQ(rows.size(), 1u) << "result " << id << " was lost";
        EXPECT_EQ(rows[0]["status"], "rejected");  // these replays end before the result
    }
    const std::int64_t total = count("SELECT COUNT(*) FROM results");
    EXPECT_EQ(total, static_cast<std::int64_t>(accepted.size()));
    EXPECT_EQ(count("SELECT SUM(n) FROM verdict_counts"), total);
    for (const auto& [id, n] : verdicts_logged()) EXPECT_EQ(n, 1) << "result " << id;
}

TEST_P(ServerFaults, StoppingReleasesTheJobUnderWay) {
    auto server = start({"--workers", "1"});
    Http http(server->port());
    const Player ana = new_player(http);
    const Play play = new_play(http, ana);
    // A re-run long enough to be under way when the server is asked to stop.
    const Reply r = http.post("/v1/results", result_body("time", play.id, 1, "ab", short_replay(play.seed, 120)),
                              ana.token);
    ASSERT_EQ(r.status, 202);
    const auto until = std::chrono::steady_clock::now() + std::chrono::seconds(30);
    // Waits until a worker holds the job, as a stop before that would have nothing to release. If
    // 30 seconds pass first, the test goes on and the log check at the end fails.
    while (count("SELECT COUNT(*) FROM results WHERE lease_owner IS NOT NULL") == 0 &&
           std::chrono::steady_clock::now() < until)
        std::this_thread::sleep_for(std::chrono::milliseconds(50));
    server->signal(SIGTERM);
    const int status = server->wait();
    // The server must exit by itself with 0; ending through the signal's default action would fail
    // WIFEXITED.
    EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0);
    // Without an owner the job can be taken at once, with no lease to wait out, and attempts at 0
    // means the interrupted run is not held against it.
    EXPECT_EQ(count("SELECT COUNT(*) FROM results WHERE status = 'pending' AND lease_owner IS NULL AND attempts = 0"), 1);
    // The row alone looks the same as that of a job no worker had taken; the log line shows that
    // it was held and given back.
    EXPECT_NE(read_file(dir.path + "/server.log").find("\"event\":\"job_released\""), std::string::npos);
}

TEST_P(ServerFaults, AFullQueueTurnsResultsAwayAndLosesNone) {
    // With no worker to empty it, a queue of 3 takes exactly three of the five results and refuses
    // two.
    auto server = start({"--workers", "0", "--queue-max", "3"});
    Http http(server->port());
    const Player ana = new_player(http);
    std::vector<std::string> bodies;
    for (int i = 0; i < 5; ++i) {
        // A play accepts one result only, so each body needs a play of its own.
        const Play p = new_play(http, ana);
        bodies.push_back(result_body("time", p.id, 1, "ab", short_replay(p.seed, 2)));
    }
    std::set<std::string> ids;
    std::vector<std::string> refused;
    for (const auto& b : bodies) {
        const Reply r = http.post("/v1/results", b, ana.token);
        if (r.status == 202) ids.insert(r.body["result_id"].get<std::string>());
        else {
            EXPECT_EQ(r.status, 503);
            EXPECT_TRUE(r.headers.count("Retry-After"));
            refused.push_back(b);
        }
    }
    EXPECT_EQ(ids.size(), 3u);
    ASSERT_EQ(refused.size(), 2u);
    // Workers elsewhere (here: a worker-only process) drain the queue; what was turned away
    // is sent again and taken.
    ServerProcess worker({"worker", "--database", database(), "--data-dir", dir.path + "/data", "--poll-ms", "50"},
                         dir.path + "/worker.log");
    for (const auto& b : refused) {
        Reply r;
        // Up to 300 tries 200 ms apart, about a minute for the worker to make room.
        for (int tries = 0; tries < 300 && r.status != 202; ++tries) {
            r = http.post("/v1/results", b, ana.token);
            if (r.status != 202) std::this_thread::sleep_for(std::chrono::milliseconds(200));
        }
        // 202 and not 200: the server had kept nothing of this result when it turned it away.
        ASSERT_EQ(r.status, 202);
        ids.insert(r.body["result_id"].get<std::string>());
    }
    EXPECT_EQ(ids.size(), 5u);
    ASSERT_TRUE(drained(120));
    // The verdicts were written by the other process, so this server can only know them from the
    // shared database.
    for (const auto& id : ids) EXPECT_EQ(await_verdict(http, id, 10)["status"], "rejected");
}

TEST_P(ServerFaults, ARestartedDatabaseIsReachedAgain) {
    if (!pg) GTEST_SKIP() << "an embedded database does not restart apart from the server";
    auto server = start({"--workers", "1"});
    Http http(server->port());
    const Player ana = new_player(http);
    // Requests at once, each on a connection of the pool; true when every one was answered.
    auto together = [&](int n, const std::function<int(Http&)>& call, int want) {
        std::atomic<int> good{0};
        std::vector<std::thread> ts;
        for (int i = 0; i < n; ++i)
            ts.emplace_back([&] {
                Http h(server->port());
                good += call(h) == want;
            });
        for (auto& t : ts) t.join();
        return good.load() == n;
    };
    auto boards = [](Http& h) { return h.get("/v1/boards/time/top").status; };
    auto plays = [&](Http& h) { return h.post("/v1/plays", R"({"board":"time"})", ana.token).status; };
    // The pool opens several connections, which then sit idle while the database restarts.
    EXPECT_TRUE(together(12, boards, 200));
    EXPECT_TRUE(together(12, plays, 201));
    pg->stop("fast");
    EXPECT_NE(http.get("/healthz").status, 200);
    EXPECT_EQ(http.post("/v1/plays", R"({"board":"time"})", ana.token).status, 503);
    pg->start();
    std::this_thread::sleep_for(std::chrono::milliseconds(1100));  // past the health check's last look
    // Every pooled connection died with the old server: each is opened again on its next
    // use, and not one request fails for it.
    EXPECT_EQ(http.get("/healthz").status, 200);
    EXPECT_TRUE(together(12, boards, 200));
    EXPECT_TRUE(together(12, plays, 201));
    // The worker works on new connections too.
    const Play play = new_play(http, ana);
    const Reply r = http.post("/v1/results", result_body("time", play.id, 1, "ab", short_replay(play.seed, 2)),
                              ana.token);
    ASSERT_EQ(r.status, 202);
    EXPECT_EQ(await_verdict(http, r.body["result_id"], 60)["status"], "rejected");
}

// A database that takes no writes (SQLite locked by another process past the busy wait,
// PostgreSQL turned read-only) answers both the same way: /healthz fails, a write is 503 with
// Retry-After and nothing of it stays, reads go on; once it takes writes again all is well.
TEST_P(ServerFaults, ADatabaseThatTakesNoWritesFailsHealthAndAsksWritesToWait) {
    auto server = start({"--workers", "0"});
    Http http(server->port());
    const Player ana = new_player(http);
    auto other = db();
    auto refuse_writes = [&](bool on) {
        if (!pg) {
            // Another process's write lock, held past the server's 10-second busy wait.
            other->query(on ? "BEGIN EXCLUSIVE" : "ROLLBACK");
        } else {
            other->query(on ? "ALTER SYSTEM SET default_transaction_read_only = on"
                            : "ALTER SYSTEM RESET default_transaction_read_only");
            other->query("SELECT pg_reload_conf()");
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(1200));  // the health check's last look ages out
    };
    refuse_writes(true);
    const std::int64_t players = count("SELECT COUNT(*) FROM players");
    const Reply health = http.get("/healthz");
    EXPECT_EQ(health.status, 503);
    EXPECT_TRUE(health.headers.count("Retry-After"));
    const Reply signup = http.post("/v1/players", "{}");
    EXPECT_EQ(signup.status, 503) << signup.body.dump();
    EXPECT_TRUE(signup.headers.count("Retry-After"));
    EXPECT_EQ(http.get("/v1/boards/time/top").status, 200);
    refuse_writes(false);
    EXPECT_EQ(count("SELECT COUNT(*) FROM players"), players);  // the refused sign-up left nothing
    EXPECT_EQ(http.get("/healthz").status, 200);
    EXPECT_EQ(http.post("/v1/plays", R"({"board":"time"})", ana.token).status, 201);
}

// These names are compared as text in SetUp(); one that is not "postgresql" would run on SQLite.
INSTANTIATE_TEST_SUITE_P(Db, ServerFaults, ::testing::Values("sqlite", "postgresql"));

}  // namespace
}  // namespace sufia::server::test
