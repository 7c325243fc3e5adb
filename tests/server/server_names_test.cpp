// Players' names on the real server, on SQLite and on a PostgreSQL cluster of its own: every
// name is checked by the server whatever the client sent, unique without regard to case,
// changeable (the old one is free again), refused with a reason the game can show, and shown on
// every board, a default one ("Player 17") for a player who never picked one.

#include <gtest/gtest.h>

#include "server/Rerun.h"
#include "server/Service.h"
#include "tests/server/Harness.h"

namespace sufia::server::test {
namespace {

class ServerNames : public ::testing::TestWithParam<std::string> {
protected:
    void SetUp() override {
        std::vector<std::string> args = {"--listen", "127.0.0.1:0", "--data-dir", dir.path, "--workers", "0"};
        if (GetParam() == "postgresql") {
            pg = std::make_unique<PgCluster>();
            args.push_back("--database");
            args.push_back(pg->url());
        }
        server = std::make_unique<ServerProcess>(args, dir.path + "/server.log");
        ASSERT_GT(server->port(), 0) << server->log();
    }
    // A verified result on the board, through the service's own lease and verdict (no re-run).
    void rank(Service& service, const Player& p, const std::string& board, std::int64_t score) {
        NewResult r;
        r.player = std::stoll(p.id);
        r.board = board;
        r.rules_version = rules_version();
        r.score = score;
        r.state_hash = "ab";
        r.replay = short_replay(1) + p.id + board;
        const SubmitOutcome out = service.submit(r, 1000);
        ASSERT_EQ(out.kind, Submitted::Accepted);
        const auto job = service.lease(1001, 60);
        ASSERT_TRUE(job);
        ASSERT_TRUE(service.finish(*job, ResultStatus::Verified, "", score, "ab", 1002));
    }
    static Reply name(Http& http, const Player& p, const std::string& name) {
        return http.post("/v1/players/me/name", json{{"name", name}}.dump(), p.token);
    }
    static std::vector<std::string> names_on(const Reply& board) {
        std::vector<std::string> out;
        for (const json& e : board.body["entries"]) out.push_back(e.value("name", "(none)"));
        return out;
    }

    TempDir dir;
    std::unique_ptr<PgCluster> pg;
    std::unique_ptr<ServerProcess> server;
};

TEST_P(ServerNames, AreCheckedUniqueChangeableAndShownOnEveryBoard) {
    Http http(server->port());
    const Player ana = new_player(http), ben = new_player(http), cid = new_player(http), dot = new_player(http);

    // A new player has its default name and has not picked one.
    const Reply me = http.get("/v1/players/me", {{"Authorization", "Bearer " + ana.token}});
    ASSERT_EQ(me.status, 200);
    EXPECT_EQ(me.body["name"], "Player " + ana.id);
    EXPECT_EQ(me.body["chosen"], false);
    EXPECT_EQ(http.get("/v1/players/me").status, 401);
    EXPECT_EQ(http.post("/v1/players/me/name", R"({"name":"Ana"})").status, 401);

    // Spaces trimmed and folded; the answer is the name as kept.
    const Reply set = name(http, ana, "  Ana   Lima ");
    ASSERT_EQ(set.status, 200) << set.body.dump();
    EXPECT_EQ(set.body["name"], "Ana Lima");
    EXPECT_EQ(http.get("/v1/players/me", {{"Authorization", "Bearer " + ana.token}}).body["chosen"], true);

    struct Case {
        const char* what;
        std::string body;
        int status;
    };
    const Case refused[] = {
        {"taken, in other case", json{{"name", "ANA LIMA"}}.dump(), 409},
        {"taken, with other spaces", json{{"name", "ana  lima"}}.dump(), 409},
        {"another player's default name", json{{"name", "player " + cid.id}}.dump(), 409},
        {"markup", json{{"name", "<b>Ben</b>"}}.dump(), 422},
        {"a quote", json{{"name", "Ben \"B\""}}.dump(), 422},
        {"a line break", json{{"name", "Ben\nB"}}.dump(), 422},
        {"an emoji", json{{"name", "Ben \xF0\x9F\x98\x80"}}.dump(), 422},
        {"two letters", json{{"name", "Bo"}}.dump(), 422},
        {"seventeen letters", json{{"name", std::string(17, 'b')}}.dump(), 422},
        {"no letter", json{{"name", "12345"}}.dump(), 422},
        {"not UTF-8", "{\"name\":\"Ben\xC0\xAF\"}", 400},
        {"not a string", R"({"name":5})", 400},
        {"no name", R"({"nome":"Ben"})", 400},
        {"not JSON", "name=Ben", 400},
    };
    for (const Case& c : refused) {
        const Reply r = http.post("/v1/players/me/name", c.body, ben.token);
        EXPECT_EQ(r.status, c.status) << c.what;
        ASSERT_TRUE(r.body.is_object()) << c.what;
        EXPECT_FALSE(r.body.value("error", "").empty()) << c.what;
    }
    EXPECT_EQ(http.get("/v1/players/me", {{"Authorization", "Bearer " + ben.token}}).body["chosen"], false);

    // Changed: the old name is free for another at once; accents count, case does not.
    ASSERT_EQ(name(http, ana, "Ana").status, 200);
    EXPECT_EQ(name(http, ben, "ana lima").status, 200);
    EXPECT_EQ(name(http, dot, "Zo\xC3\xAB").status, 200);
    EXPECT_EQ(name(http, cid, "ZO\xC3\x8B").status, 409);
    EXPECT_EQ(name(http, cid, "Zoe").status, 200);
    // A player may take its own default name (the game's "keep it").
    EXPECT_EQ(name(http, dot, "Player " + dot.id).status, 200);
    EXPECT_EQ(name(http, dot, "Zo\xC3\xAB").status, 200);

    // Boards: the picked names, and the default of a player who picked none.
    Pool pool(parse_db_target(pg ? pg->url() : "", dir.path), 2);
    Service service(pool);
    const Player eve = new_player(http);
    const std::string daily = "daily-" + utc_day(static_cast<std::int64_t>(std::time(nullptr)));
    ASSERT_NO_FATAL_FAILURE(rank(service, ana, "time", 300));
    ASSERT_NO_FATAL_FAILURE(rank(service, ben, "time", 200));
    ASSERT_NO_FATAL_FAILURE(rank(service, eve, "time", 100));
    ASSERT_NO_FATAL_FAILURE(rank(service, dot, daily, 50));
    const std::vector<std::string> time_names = {"Ana", "ana lima", "Player " + eve.id};
    EXPECT_EQ(names_on(http.get("/v1/boards/time/top?n=10")), time_names);
    EXPECT_EQ(names_on(http.get("/v1/boards/time/around/" + ben.id + "?n=1")), time_names);
    EXPECT_EQ(names_on(http.get("/v1/boards/" + daily + "/top")), std::vector<std::string>{"Zo\xC3\xAB"});
    // Not on a board yet: no entries, and no error.
    const Reply absent = http.get("/v1/boards/" + daily + "/around/" + ana.id);
    EXPECT_EQ(absent.status, 200);
    EXPECT_TRUE(absent.body["entries"].empty());
    EXPECT_EQ(http.get("/v1/boards/time/around/x1").status, 404);
}

INSTANTIATE_TEST_SUITE_P(Db, ServerNames, ::testing::Values("sqlite", "postgresql"));

}  // namespace
}  // namespace sufia::server::test
