// The leaderboard server on a loopback port, on SQLite and on a PostgreSQL cluster of its
// own: what it refuses before any re-run, and a time stage recorded by the headless game
// with a handed-out seed being verified and ranked while forged copies are not.

#include <gtest/gtest.h>

#include <ctime>

#include "server/Rerun.h"
#include "tests/server/Harness.h"

namespace sufia::server::test {
namespace {

class ServerApi : public ::testing::TestWithParam<std::string> {
protected:
    // The server on the backend under test, with the extra options.
    std::unique_ptr<ServerProcess> start(const std::vector<std::string>& extra) {
        auto s = start_on_backend(GetParam(), dir, pg, extra);
        EXPECT_GT(s->port(), 0) << s->log();
        return s;
    }
    TempDir dir;
    std::unique_ptr<PgCluster> pg;
};

std::string today() { return utc_day(static_cast<std::int64_t>(std::time(nullptr))); }
// Counted in 64 bits and in UTC, where no daylight-saving shift can make a step of 86400 seconds
// land on the wrong day.
std::string day_off(int days) { return utc_day(static_cast<std::int64_t>(std::time(nullptr)) + days * 86400LL); }

TEST_P(ServerApi, RefusesWhatItCannotTrustBeforeAnyRerun) {
    auto server = start({"--workers", "0", "--cors-origin", "https://play.example", "--play-seconds", "2"});
    Http http(server->port());
    const Player ana = new_player(http), ben = new_player(http);
    EXPECT_NE(ana.token, ben.token);
    EXPECT_EQ(ana.token.size(), 64u);

    const Play play = new_play(http, ana);
    const std::string replay = short_replay(play.seed);
    struct Case {
        const char* what;
        std::string token, body;
        int status;
    };
    const std::string stale = "daily-" + day_off(-2), future = "daily-" + day_off(1), now_day = "daily-" + today();
    const Case cases[] = {
        {"no token", "", result_body("time", play.id, 1, "ab", replay), 401},
        {"unknown token", std::string(64, 'a'), result_body("time", play.id, 1, "ab", replay), 401},
        {"not JSON", ana.token, "{\"board\":", 400},
        {"no play on the time board", ana.token, result_body("time", "", 1, "ab", replay), 400},
        {"a score that is not a number", ana.token,
         R"({"board":"time","play":")" + play.id + R"(","rules_version":1,"score":"9","state_hash":"ab","replay":"x"})",
         400},
        {"a hash that is not hex", ana.token, result_body("time", play.id, 1, "zz", replay), 400},
        {"an unknown board", ana.token, result_body("weekly", play.id, 1, "ab", replay), 400},
        {"a play id never handed out", ana.token, result_body("time", "987654", 1, "ab", replay), 422},
        {"another player's play", ben.token, result_body("time", play.id, 1, "ab", replay), 422},
        {"another seed than the play's", ana.token, result_body("time", play.id, 1, "ab", short_replay(play.seed + 1)),
         422},
        {"other rules", ana.token, result_body("time", play.id, 1, "ab", replay, 999), 422},
        {"an unreadable replay", ana.token, result_body("time", play.id, 1, "ab", "sufia-replay 1\nstage time\n"), 422},
        {"a medal-stage replay", ana.token,
         result_body("time", play.id, 1, "ab", "sufia-replay 1\nstage medal\nseed 1\nseconds 3\nend\n"), 422},
        {"stored items it was not given", ana.token,
         result_body("time", play.id, 1, "ab",
                     "sufia-replay 1\nstage time\nseed " + std::to_string(play.seed) + "\nseconds 3\nstart item2 9\nend\n"),
         422},
        {"a stale daily seed", ana.token, result_body(stale, "", 1, "ab", short_replay(daily_seed(stale.substr(6)))), 422},
        {"a future day", ana.token, result_body(future, "", 1, "ab", short_replay(daily_seed(future.substr(6)))), 422},
        {"today's board with another seed", ana.token, result_body(now_day, "", 1, "ab", short_replay(12345)), 422},
    };
    for (const Case& c : cases) {
        const Reply r = http.post("/v1/results", c.body, c.token);
        EXPECT_EQ(r.status, c.status) << c.what;
        // An error says what to fix and nothing else.
        ASSERT_TRUE(r.body.is_object()) << c.what;
        EXPECT_EQ(r.body.size(), 1u) << c.what;
        EXPECT_TRUE(r.body.contains("error")) << c.what;
    }

    // The right play, posted twice: one result.
    const std::string body = result_body("time", play.id, 5, "ab", replay);
    const Reply first = http.post("/v1/results", body, ana.token);
    ASSERT_EQ(first.status, 202);
    EXPECT_EQ(first.body["status"], "pending");
    const Reply again = http.post("/v1/results", body, ana.token);
    EXPECT_EQ(again.status, 200);
    EXPECT_EQ(again.body["result_id"], first.body["result_id"]);
    // Another result on a used play is refused; so is one on a play past its time.
    EXPECT_EQ(http.post("/v1/results", result_body("time", play.id, 6, "ab", short_replay(play.seed, 4)), ana.token).status,
              409);
    const Play late = new_play(http, ana);
    std::this_thread::sleep_for(std::chrono::milliseconds(3100));
    EXPECT_EQ(http.post("/v1/results", result_body("time", late.id, 5, "ab", short_replay(late.seed)), ana.token).status,
              422);
    // Today's daily with its own seed is taken (no play needed).
    EXPECT_EQ(http.post("/v1/results", result_body(now_day, "", 5, "ab", short_replay(daily_seed(today()))), ana.token).status,
              202);

    const Reply state = http.get("/v1/results/" + first.body["result_id"].get<std::string>());
    EXPECT_EQ(state.body["status"], "pending");
    EXPECT_TRUE(state.body["rank"].is_null());
    EXPECT_EQ(http.get("/v1/results/424242").status, 404);
    EXPECT_EQ(http.get("/v1/results/1;DROP").status, 404);
    // Nothing is ranked before a worker has re-run it.
    EXPECT_EQ(http.get("/v1/boards/time/top?n=10").body["entries"].size(), 0u);
    // A player not yet on a board is a normal state: no entries, not a missing resource.
    const Reply around = http.get("/v1/boards/time/around/" + ana.id);
    EXPECT_EQ(around.status, 200);
    EXPECT_EQ(around.body["entries"].size(), 0u);
    EXPECT_EQ(http.get("/v1/boards/time/top?n=100000").status, 400);
    EXPECT_EQ(http.get("/v1/boards/daily-2026-02-30/top").status, 404);

    // A body over the limit is refused whole.
    EXPECT_EQ(http.post("/v1/results", std::string(2 << 20, ' '), ana.token).status, 413);

    // CORS headers for the configured page only.
    const Reply pre = http.options("/v1/results",
                                   {{"Origin", "https://play.example"}, {"Access-Control-Request-Method", "POST"}});
    EXPECT_EQ(pre.status, 204);
    ASSERT_TRUE(pre.headers.count("Access-Control-Allow-Origin"));
    EXPECT_EQ(pre.headers.find("Access-Control-Allow-Origin")->second, "https://play.example");
    const Reply other = http.options("/v1/results", {{"Origin", "https://evil.example"}});
    EXPECT_FALSE(other.headers.count("Access-Control-Allow-Origin"));

    EXPECT_EQ(http.get("/healthz").status, 200);
    // No secret in the logs.
    const std::string log = server->log();
    EXPECT_EQ(log.find(ana.token), std::string::npos);
    EXPECT_EQ(log.find(ben.token), std::string::npos);
}

TEST_P(ServerApi, LimitsRequestsPerPlayerAndPerAddress) {
    // The refill rates are so small that nothing comes back while the test runs, which leaves the
    // bursts alone to decide: 3 requests for a player, 2 sign-ups for an address.
    auto server = start({"--workers", "0", "--burst-per-player", "3", "--rate-per-player", "0.01", "--signup-burst",
                         "2", "--signups-per-address", "0.01"});
    Http http(server->port());
    const Player ana = new_player(http);
    new_player(http);
    // The two sign-ups before this one used up the burst of 2.
    const Reply third = http.post("/v1/players", "{}");
    EXPECT_EQ(third.status, 429);
    EXPECT_TRUE(third.headers.count("Retry-After"));
    int created = 0, limited = 0;
    for (int i = 0; i < 5; ++i) {
        const int s = http.post("/v1/plays", R"({"board":"time"})", ana.token).status;
        // A comparison adds 0 or 1. Five tries on a burst of 3 give 3 created and 2 limited, and
        // as these sum to 5, no other status came back.
        created += s == 201;
        limited += s == 429;
    }
    EXPECT_EQ(created, 3);
    EXPECT_EQ(limited, 2);
}

INSTANTIATE_TEST_SUITE_P(Db, ServerApi, ::testing::Values("sqlite", "postgresql"));

}  // namespace
}  // namespace sufia::server::test
