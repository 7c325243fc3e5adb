// The day's boards, where every player has the same seed, on SQLite and PostgreSQL: a play is
// ranked under the account that posted it first and refused under any other, however its
// inputs were padded; the day's ticket dates the earliest moment a play could have begun, and
// a post sooner than the play lasts is refused (with a ticket) or asked to wait (without one,
// from a new account); inputs that no person gives are held for the operators' review.

#include <gtest/gtest.h>

#include <ctime>

#include "server/Rerun.h"
#include "tests/server/Harness.h"

namespace sufia::server::test {
namespace {

constexpr const char* kSecret = "a-secret-of-the-operators-0123456789";

class ServerDaily : public ::testing::TestWithParam<std::string> {
protected:
    std::unique_ptr<ServerProcess> start(std::vector<std::string> extra) {
        extra.insert(extra.begin(), {"--workers", "0"});
        auto s = start_on_backend(GetParam(), dir, pg, extra);
        EXPECT_GT(s->port(), 0) << s->log();
        return s;
    }
    TempDir dir;
    std::unique_ptr<PgCluster> pg;
};

std::string today() { return utc_day(static_cast<std::int64_t>(std::time(nullptr))); }

// A daily replay of `seconds` with taps on the given frames.
std::string daily_replay(int seconds, const std::vector<int>& frames) {
    std::string r = "sufia-replay 1\nstage time\nseed " + std::to_string(daily_seed(today())) + "\nseconds " +
                    std::to_string(seconds) + "\n";
    for (std::size_t i = 0; i < frames.size(); ++i)
        r += "input " + std::to_string(frames[i]) + " tap " + std::to_string(i % 25 + 1) + "\n";
    return r + "end\n";
}

TEST_P(ServerDaily, AnotherAccountPostingTheSamePlayIsRefusedAndTheFirstKeepsIt) {
    auto server = start({"--daily-pace", "0"});
    Http http(server->port());
    const Player ana = new_player(http), ben = new_player(http);
    const std::string board = "daily-" + today();
    const std::string replay = daily_replay(3, {30, 50});
    const Reply first = http.post("/v1/results", result_body(board, "", 812, "7e3591dae0367019", replay), ana.token);
    ASSERT_EQ(first.status, 202) << first.body.dump();
    struct Case {
        const char* what;
        const Player* who;
        std::string replay, hash;
        int status;
    };
    // An input on the frame after the end, or one more tap on a sphere already chosen, has no
    // effect on where the play ends: the same end is the same play.
    const Case cases[] = {
        {"the same replay under another account", &ben, replay, "7e3591dae0367019", 409},
        {"padded with an input that changes nothing", &ben, daily_replay(3, {30, 50, 200}), "7e3591dae0367019", 409},
        {"the first poster sending it again, padded", &ana, daily_replay(3, {30, 50, 200}), "7e3591dae0367019", 200},
        {"a play of one's own", &ben, daily_replay(3, {40, 70}), "0000000000000001", 202},
    };
    for (const Case& c : cases) {
        const Reply r = http.post("/v1/results", result_body(board, "", 812, c.hash, c.replay), c.who->token);
        EXPECT_EQ(r.status, c.status) << c.what << ": " << r.body.dump();
        if (c.status == 200) {
            EXPECT_EQ(r.body["result_id"], first.body["result_id"]) << c.what;
        }
    }
    // The refusal says why, and the time board (a seed per play) knows no such rule.
    EXPECT_EQ(http.post("/v1/results", result_body(board, "", 812, "7e3591dae0367019", replay), ben.token)
                  .body["error"]
                  .get<std::string>(),
              "another player posted this play first");
}

TEST_P(ServerDaily, TheDaysTicketDatesThePlayAndAPostSoonerThanThePlayIsNotTaken) {
    auto server = start({});
    Http http(server->port());
    const Player ana = new_player(http), ben = new_player(http);
    const std::string board = "daily-" + today();
    const std::string body = json{{"board", board}}.dump();
    const Reply ticket = http.post("/v1/plays", body, ana.token);
    ASSERT_EQ(ticket.status, 201) << ticket.body.dump();
    EXPECT_EQ(ticket.body["seed"], std::to_string(daily_seed(today())));
    EXPECT_GT(ticket.body["expires_in"].get<int>(), 86400);
    // One ticket per player and day.
    const Reply again = http.post("/v1/plays", body, ana.token);
    EXPECT_EQ(again.status, 200);
    EXPECT_EQ(again.body["play"], ticket.body["play"]);
    const std::string old_day = utc_day(static_cast<std::int64_t>(std::time(nullptr)) - 3 * 86400);
    EXPECT_EQ(http.post("/v1/plays", json{{"board", "daily-" + old_day}}.dump(), ana.token).status, 422);

    const std::string id = ticket.body["play"];
    const std::string minute = daily_replay(60, {30, 50});
    auto post = [&](const Player& p, const std::string& play, const std::string& replay, const std::string& hash) {
        json j = json::parse(result_body(board, "", 5, hash, replay));
        if (!play.empty()) j["play"] = play;
        return http.post("/v1/results", j.dump(), p.token);
    };
    // A minute's play posted a moment after its ticket: no person played it.
    const Reply soon = post(ana, id, minute, "aa01");
    EXPECT_EQ(soon.status, 422) << soon.body.dump();
    // Without a ticket (played offline) from an account made a moment ago: asked to wait,
    // and the client's outbox sends it again later.
    const Reply early = post(ben, "", minute, "aa02");
    EXPECT_EQ(early.status, 429) << early.body.dump();
    ASSERT_TRUE(early.headers.count("Retry-After"));
    const int wait = std::stoi(early.headers.find("Retry-After")->second);
    EXPECT_GT(wait, 30);
    EXPECT_LE(wait, 60);
    // Another player's ticket reads as none handed out.
    EXPECT_EQ(post(ben, id, daily_replay(3, {30}), "aa03").status, 422);
    // A play short enough for the time passed is taken, with its ticket or without.
    EXPECT_EQ(post(ana, id, daily_replay(3, {30}), "aa04").status, 202);
    EXPECT_EQ(post(ben, "", daily_replay(3, {40}), "aa05").status, 202);
}

TEST_P(ServerDaily, InputsNoPersonGivesAreHeldForReviewBehindTheOperatorsSecret) {
    auto server = start({"--daily-pace", "0"});
    ::setenv("SUFIA_ADMIN_SECRET", kSecret, 1);
    auto open = start({"--daily-pace", "0"});
    ::unsetenv("SUFIA_ADMIN_SECRET");
    Http closed_http(server->port()), http(open->port());
    const Player ana = new_player(http);
    const std::string board = "daily-" + today();
    std::vector<int> regular, fast, person;
    for (int i = 0; i < 30; ++i) regular.push_back(60 + 45 * i);  // a tap every 0.75 s to the frame
    for (int i = 0; i < 130; ++i) fast.push_back(60 + 9 * i);     // more than six a second for 20 s
    for (int i = 0, f = 60; i < 60; ++i) person.push_back(f += 20 + (i * 7919) % 37);
    struct Case {
        const char* what;
        std::vector<int> frames;
        bool flagged;
    };
    const Case cases[] = {{"perfectly regular gaps", regular, true},
                          {"too many inputs a second", fast, true},
                          {"a person's taps", person, false}};
    std::vector<std::string> held;
    int n = 0;
    for (const Case& c : cases) {
        const Reply r = http.post("/v1/results",
                                  result_body(board, "", 5, "bb0" + std::to_string(n++), daily_replay(120, c.frames)),
                                  ana.token);
        ASSERT_EQ(r.status, 202) << c.what << ": " << r.body.dump();
        const Reply st = http.get("/v1/results/" + r.body["result_id"].get<std::string>());
        EXPECT_EQ(st.body.value("review", false), c.flagged) << c.what;
        if (c.flagged) held.push_back(r.body["result_id"]);
    }
    const httplib::Headers admin = {{"Authorization", std::string("Bearer ") + kSecret}};
    // No secret set, or the wrong one: there is nothing to see.
    EXPECT_EQ(closed_http.get("/v1/admin/reviews", admin).status, 404);
    EXPECT_EQ(http.get("/v1/admin/reviews", {{"Authorization", "Bearer not-the-secret-at-all"}}).status, 404);
    const Reply list = http.get("/v1/admin/reviews", admin);
    ASSERT_EQ(list.status, 200);
    ASSERT_EQ(list.body["reviews"].size(), 2u);
    EXPECT_EQ(list.body["reviews"][0]["result_id"], held[0]);
    EXPECT_NE(list.body["reviews"][0]["why"].get<std::string>().find("same length"), std::string::npos);
    // A decision closes the review; the held result of a pending re-run is ranked by its verdict.
    httplib::Client raw("127.0.0.1", open->port());
    auto decide = [&](const std::string& id, const char* action) {
        auto r = raw.Post(("/v1/admin/reviews/" + id).c_str(), admin, json{{"action", action}}.dump(),
                          "application/json");
        return r ? r->status : 0;
    };
    EXPECT_EQ(decide(held[0], "rank"), 200);
    EXPECT_EQ(decide(held[0], "rank"), 404);
    EXPECT_EQ(decide(held[1], "reject"), 200);
    EXPECT_EQ(http.get("/v1/results/" + held[1]).body["status"], "rejected");
    EXPECT_EQ(http.get("/v1/admin/reviews", admin).body["reviews"].size(), 0u);
    // The metrics count what was flagged, from the kept counters.
    auto text = raw.Get("/metrics");
    ASSERT_TRUE(text);
    EXPECT_NE(text->body.find("sufia_results_flagged_total 2\n"), std::string::npos) << text->body;
    EXPECT_NE(text->body.find("sufia_verdicts_total{verdict=\"other-rules\"} 0\n"), std::string::npos) << text->body;
    EXPECT_EQ(server->log().find(kSecret), std::string::npos);
}

INSTANTIATE_TEST_SUITE_P(Db, ServerDaily, ::testing::Values("sqlite", "postgresql"));

}  // namespace
}  // namespace sufia::server::test
