// Poison jobs, on both databases: re-runs that really crash or hang, or run out of memory (a
// test build's marker file makes the child do so) use an attempt each, back off behind the other jobs and end
// rejected with the reason once the attempts are used up, while the day's recorded stage,
// posted after more crashing jobs than there are workers, is verified and ranked beside them;
// the same play posted under another account is refused and the first poster keeps the place.

#include <gtest/gtest.h>

#include <ctime>

#include "runtime/db/Sql.h"
#include "server/Rerun.h"
#include "tests/server/Harness.h"

namespace sufia::server::test {
namespace {

class ServerQueue : public ::testing::TestWithParam<std::string> {
protected:
    // Two workers, three attempts a second apart, and re-runs that obey the fault markers.
    std::unique_ptr<ServerProcess> start(const std::string& wall_seconds) {
        std::filesystem::create_directories(faults);
        std::vector<std::string> args = {"--listen",
                                         "127.0.0.1:0",
                                         "--data-dir",
                                         dir.path + "/data",
                                         "--workers",
                                         "2",
                                         "--rerun-attempts",
                                         "3",
                                         "--rerun-retry-seconds",
                                         "1",
                                         "--rerun-wall-seconds",
                                         wall_seconds,
                                         "--poll-ms",
                                         "50",
                                         "--daily-pace",
                                         "0"};
        if (GetParam() == "postgresql") {
            pg = std::make_unique<PgCluster>();
            args.insert(args.end(), {"--database", pg->url()});
        }
        ::setenv("SUFIA_TEST_RERUN_FAULTS", faults.c_str(), 1);
        auto s = std::make_unique<ServerProcess>(args, dir.path + "/server.log");
        ::unsetenv("SUFIA_TEST_RERUN_FAULTS");
        EXPECT_GT(s->port(), 0) << s->log();
        return s;
    }
    // A time play whose re-run will crash or hang; returns its result id.
    std::string poison(Http& http, const Player& p, const std::string& kind) {
        const Play play = new_play(http, p);
        std::ofstream(faults + "/" + std::to_string(play.seed) + "." + kind).put('\n');
        const Reply r = http.post("/v1/results", result_body("time", play.id, 1, "ab", short_replay(play.seed, 2)),
                                  p.token);
        EXPECT_EQ(r.status, 202);
        return r.body.value("result_id", "");
    }
    // Each poison job was leased three times and rejected with its last failure.
    void expect_used_up(const std::vector<std::string>& ids, const std::string& why) {
        auto db = open_sql(parse_db_target(pg ? pg->url() : "", dir.path + "/data"));
        for (const auto& id : ids) {
            const auto row = db->query("SELECT status, attempts, why FROM results WHERE id = $1",
                                       {std::int64_t{std::stoll(id)}});
            ASSERT_EQ(row.size(), 1u);
            EXPECT_EQ(row[0]["status"], "rejected") << id;
            EXPECT_EQ(row[0]["attempts"], "3") << id;
            EXPECT_NE(row[0].text("why").find("failed 3 times"), std::string::npos) << row[0].text("why");
            EXPECT_NE(row[0].text("why").find(why), std::string::npos) << row[0].text("why");
        }
    }
    TempDir dir;
    std::string faults = dir.path + "/faults";
    std::unique_ptr<PgCluster> pg;
};

TEST_P(ServerQueue, PoisonJobsEndRejectedAfterTheirAttemptsAndBlockNoOther) {
#ifndef SUFIA_SERVER_TEST_HOOKS
    GTEST_SKIP() << "this build has no re-run fault hooks";
#endif
    auto server = start("900");
    Http http(server->port());

    // More poison jobs than there are workers, posted first.
    const Player mal = new_player(http);
    std::vector<std::string> poison_ids;
    for (int i = 0; i < 3; ++i) poison_ids.push_back(poison(http, mal, "crash"));
    // Then the day's recorded stage, and a plain short play.
    const json summary = json::parse(read_file(SUFIA_SERVER_TEST_DIR "/daily.json"));
    const std::string replay = read_file(SUFIA_SERVER_TEST_DIR "/daily.replay");
    const auto now = static_cast<std::int64_t>(std::time(nullptr));
    const std::string day = daily_seed(utc_day(now)) == summary["seed"].get<std::uint64_t>() ? utc_day(now)
                                                                                             : utc_day(now - 86400);
    const std::string daily = "daily-" + day;
    const std::string body = result_body(daily, "", summary["time_score"].get<long long>(),
                                         summary["reported_hash"].get<std::string>(), replay);
    const Player ana = new_player(http), ben = new_player(http);
    const Reply genuine = http.post("/v1/results", body, ana.token);
    ASSERT_EQ(genuine.status, 202) << genuine.body.dump();
    const Play plain = new_play(http, ana);
    const Reply other = http.post("/v1/results", result_body("time", plain.id, 1, "ab", short_replay(plain.seed, 2)),
                                  ana.token);
    ASSERT_EQ(other.status, 202);
    // The same play under a second account is refused up front.
    const Reply copy = http.post("/v1/results", body, ben.token);
    EXPECT_EQ(copy.status, 409) << copy.body.dump();

    EXPECT_EQ(await_verdict(http, other.body["result_id"], 120)["status"], "rejected");
    const json verdict = await_verdict(http, genuine.body["result_id"], 600);
    ASSERT_EQ(verdict["status"], "verified") << server->log();
    EXPECT_EQ(verdict["rank"], 1);
    for (const auto& id : poison_ids) EXPECT_EQ(await_verdict(http, id, 120)["status"], "rejected") << id;
    // The crash is the child's own (the address sanitizer turns a signal into an exit status).
    expect_used_up(poison_ids, "re-run");
    // Each failed attempt was counted: attempts 1 and 2 failed and were tried again.
    std::set<int> attempts;
    for (const json& e : log_events(server->log(), "rerun_failed")) attempts.insert(e.value("attempt", 0));
    EXPECT_EQ(attempts, (std::set<int>{1, 2}));
    // The first poster keeps the place.
    const Reply top = http.get("/v1/boards/" + daily + "/top");
    ASSERT_EQ(top.body["entries"].size(), 1u);
    EXPECT_EQ(top.body["entries"][0]["player"], ana.id);
    EXPECT_EQ(http.post("/v1/results", body, ben.token).status, 409);
}

TEST_P(ServerQueue, HangingAndOutOfMemoryRerunsUseAnAttemptEachTime) {
#ifndef SUFIA_SERVER_TEST_HOOKS
    GTEST_SKIP() << "this build has no re-run fault hooks";
#endif
    auto server = start("2");
    Http http(server->port());
    const Player mal = new_player(http);
    const std::vector<std::string> hung = {poison(http, mal, "hang"), poison(http, mal, "hang")};
    const std::vector<std::string> greedy = {poison(http, mal, "oom")};
    const Play plain = new_play(http, mal);
    const Reply other = http.post("/v1/results", result_body("time", plain.id, 1, "ab", short_replay(plain.seed, 2)),
                                  mal.token);
    ASSERT_EQ(other.status, 202);
    // Both workers are held by hanging re-runs at first; the plain play is served at the
    // first back-off, long before the hanging ones are done.
    const json v = await_verdict(http, other.body["result_id"], 60);
    EXPECT_EQ(v["status"], "rejected");
    EXPECT_EQ(http.get("/v1/results/" + hung[0]).body["status"], "pending");
    for (const auto& id : hung) EXPECT_EQ(await_verdict(http, id, 60)["status"], "rejected") << id;
    for (const auto& id : greedy) EXPECT_EQ(await_verdict(http, id, 60)["status"], "rejected") << id;
    expect_used_up(hung, "wall-clock limit");
    expect_used_up(greedy, "ran out of memory");
}

INSTANTIATE_TEST_SUITE_P(Db, ServerQueue, ::testing::Values("sqlite", "postgresql"));

}  // namespace
}  // namespace sufia::server::test
