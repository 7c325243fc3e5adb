// End to end: a time stage recorded by the headless game with the seed the server handed out
// is posted as the game's JSON has it, re-run by a worker, verified and ranked; the day's
// stage recorded once (tests/server/CMakeLists.txt) is posted genuine and forged by other
// players, and only the genuine one reaches the board.

#include <gtest/gtest.h>

#include <ctime>

#include "server/Rerun.h"
#include "tests/server/Harness.h"

namespace sufia::server::test {
namespace {

struct Recorded {
    std::string replay;
    json summary;
};

Recorded record_time_stage(const std::string& dir, std::uint64_t seed) {
    const std::string file = dir + "/time.replay";
    std::string out;
    const int code = run({SUFIA_EXE, "--headless", "--stage", "time", "--seed", std::to_string(seed), "--record", file,
                          "--json", "--config", "/nonexistent/settings.toml"},
                         &out);
    if (code != 0) throw std::runtime_error("the headless game failed");
    return {read_file(file), json::parse(out)};
}

Recorded recorded_daily() {
    return {read_file(SUFIA_SERVER_TEST_DIR "/daily.replay"),
            json::parse(read_file(SUFIA_SERVER_TEST_DIR "/daily.json"))};
}

// The body as a client posts a recorded run: the summary's own fields.
std::string post_body(const std::string& board, const std::string& play, const Recorded& r, long long score_delta = 0) {
    return result_body(board, play, r.summary["time_score"].get<long long>() + score_delta,
                       r.summary["reported_hash"].get<std::string>(), r.replay, r.summary["rules_version"].get<int>());
}

// The replay with its first tap moved to the next sphere of the board.
std::string edit_one_input(std::string replay) {
    for (std::size_t at = replay.find("\ninput "); at != std::string::npos; at = replay.find("\ninput ", at + 1)) {
        const std::size_t end = replay.find('\n', at + 1);
        const std::string line = replay.substr(at + 1, end - at - 1);
        const std::size_t tap = line.find(" tap ");
        if (tap == std::string::npos) continue;
        const int other = std::stoi(line.substr(tap + 5)) % 25 + 1;
        return replay.replace(at + 1, end - at - 1, line.substr(0, tap + 5) + std::to_string(other));
    }
    throw std::runtime_error("the replay has no tap");
}

class ServerVerify : public ::testing::TestWithParam<std::string> {};

TEST_P(ServerVerify, ARecordedPlayIsVerifiedAndRankedAndForgedOnesAreNot) {
    TempDir dir;
    std::unique_ptr<PgCluster> pg;
    std::vector<std::string> args = {"--listen", "127.0.0.1:0", "--data-dir", dir.path + "/data", "--workers", "2"};
    if (GetParam() == "postgresql") {
        pg = std::make_unique<PgCluster>();
        args.insert(args.end(), {"--database", pg->url()});
    }
    ServerProcess server(args, dir.path + "/server.log");
    ASSERT_GT(server.port(), 0) << server.log();
    Http http(server.port());

    const Recorded daily = recorded_daily();
    ASSERT_EQ(daily.summary["rules_version"], rules_version());
    const auto seed = daily.summary["seed"].get<std::uint64_t>();
    const auto now = static_cast<std::int64_t>(std::time(nullptr));
    const std::string day = daily_seed(utc_day(now)) == seed ? utc_day(now) : utc_day(now - 86400);
    ASSERT_EQ(daily_seed(day), seed) << "the recorded daily is of neither today nor yesterday";
    const std::string daily_board = "daily-" + day;

    // The time stage, on a seed the server handed out.
    const Player ana = new_player(http);
    const Play play = new_play(http, ana);
    const Recorded run = record_time_stage(dir.path, play.seed);
    ASSERT_FALSE(run.summary["time_score"].is_null());
    const Reply posted = http.post("/v1/results", post_body("time", play.id, run), ana.token);
    ASSERT_EQ(posted.status, 202) << posted.body.dump();
    const std::string time_id = posted.body["result_id"];

    // The day's stage: genuine from ben; from cai with the score raised by one; from dan with
    // one input edited (and the score as recorded).
    const Player ben = new_player(http), cai = new_player(http), dan = new_player(http);
    std::vector<std::pair<std::string, std::string>> expect;  // result id, verdict
    auto post = [&](const Player& p, const std::string& body, const char* verdict) {
        const Reply r = http.post("/v1/results", body, p.token);
        ASSERT_EQ(r.status, 202) << r.body.dump();
        expect.emplace_back(r.body["result_id"].get<std::string>(), verdict);
    };
    post(cai, post_body(daily_board, "", daily, +1), "rejected");
    if (GetParam() == "sqlite") {
        // The rest costs two more re-runs of a time stage; one backend is enough for them.
        post(ben, post_body(daily_board, "", daily), "verified");
        Recorded edited = daily;
        edited.replay = edit_one_input(daily.replay);
        ASSERT_NE(edited.replay, daily.replay);
        post(dan, post_body(daily_board, "", edited), "rejected");
    }

    const json verdict = await_verdict(http, time_id, 600);
    ASSERT_EQ(verdict["status"], "verified") << server.log();
    EXPECT_EQ(verdict["rank"], 1);
    const Reply top = http.get("/v1/boards/time/top?n=10");
    ASSERT_EQ(top.body["entries"].size(), 1u);
    EXPECT_EQ(top.body["entries"][0]["player"], ana.id);
    EXPECT_EQ(top.body["entries"][0]["score"], run.summary["time_score"]);
    const Reply around = http.get("/v1/boards/time/around/" + ana.id + "?n=3");
    ASSERT_EQ(around.status, 200);
    ASSERT_EQ(around.body["entries"].size(), 1u);
    EXPECT_EQ(around.body["entries"][0]["rank"], 1);

    for (const auto& [id, want] : expect) {
        const json v = await_verdict(http, id, 600);
        EXPECT_EQ(v["status"], want) << "result " << id;
        if (want == "rejected") {
            EXPECT_TRUE(v["rank"].is_null());
        }
    }
    // The daily board holds only the genuine play.
    const Reply board = http.get("/v1/boards/" + daily_board + "/top?n=10");
    ASSERT_EQ(board.body["entries"].size(), GetParam() == "sqlite" ? 1u : 0u);
    if (GetParam() == "sqlite") {
        EXPECT_EQ(board.body["entries"][0]["player"], ben.id);
        EXPECT_EQ(board.body["entries"][0]["name"], "Player " + ben.id);
    }
    // A player not on the board: no entries, no error.
    const Reply absent = http.get("/v1/boards/" + daily_board + "/around/" + cai.id);
    EXPECT_EQ(absent.status, 200);
    EXPECT_TRUE(absent.body["entries"].empty());

    const Reply metrics = http.get("/metrics");
    EXPECT_EQ(metrics.status, 200);
}

INSTANTIATE_TEST_SUITE_P(Db, ServerVerify, ::testing::Values("sqlite", "postgresql"));

}  // namespace
}  // namespace sufia::server::test
