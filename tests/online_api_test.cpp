// The online API's one set of shapes (runtime/online), as the game and the server speak it:
// every shape comes back from its JSON as it went, a body the server must refuse is refused
// in one line, and the game's own post of a played time stage passes the server's reading and
// the rules of a ranked play, recorded once on its way out.

#include <gtest/gtest.h>

#include <cstdint>
#include <limits>
#include <sstream>
#include <string>
#include <variant>

#include "app/session/Session.h"
#include "app/session/TimeRuns.h"
#include "app/sim/Daily.h"
#include "app/sim/Player.h"
#include "app/sim/RankedPlay.h"
#include "app/sim/Replay.h"
#include "board/SufiaData.h"
#include "engine/Engine.h"
#include "runtime/config/Config.h"
#include "runtime/online/OnlineApi.h"
#include "runtime/services/Http.h"
#include "runtime/services/OnlineGameServices.h"
#include "runtime/store/SqliteStore.h"

namespace sufia {
namespace {

using namespace online;

// Writes the value to JSON, reads it back and compares with ==. from_json gives either a T or a
// string saying why it refused, and that string becomes the failure message. The ASSERT returns
// from this helper only, so the calls after it in the test still run.
template <class T>
void expect_round_trip(const T& value) {
    const std::string text = to_json(value);
    SCOPED_TRACE(text);
    auto back = from_json<T>(text);
    ASSERT_TRUE(std::holds_alternative<T>(back)) << std::get<std::string>(back);
    EXPECT_EQ(std::get<T>(back), value);
}

TEST(OnlineApi, EveryShapeComesBackFromItsJsonAsItWent) {
    const std::string token(64, 'a');
    expect_round_trip(SignUp{"17", token, "Player 17"});
    expect_round_trip(Name{"17", "Ana", true});
    expect_round_trip(Name{"17", "Player 17", false});
    // Two UTF-8 bytes and a pair of quotes, so both non-ASCII text and escaping are covered. The
    // space after \xab also ends the hex escape, which would otherwise swallow a following hex
    // digit.
    expect_round_trip(NameChange{"Zo\xc3\xab \"the\" 2nd"});
    expect_round_trip(PlayAsk{"daily-2024-02-29"});
    // A seed past 2^53 survives: ids and seeds go as strings.
    expect_round_trip(Ticket{"41", std::numeric_limits<std::uint64_t>::max(), 900, sim::ranked::start_values()});
    expect_round_trip(Ticket{"0", 1, 0, {}});
    expect_round_trip(ResultPost{"time", 41, sim::kRulesVersion, 1234, "0af9", "sufia-replay 1\nstage time\nend\n"});
    // With no play, the optional must come back empty and not as play 0.
    expect_round_trip(ResultPost{"daily-2026-12-31", std::nullopt, 0, 0, "f", "x"});
    expect_round_trip(ResultTaken{"9", "pending"});
    expect_round_trip(ResultState{"verified", 3, true});
    expect_round_trip(ResultState{"pending", std::nullopt, false});
    expect_round_trip(Board{"time", {{1, "17", "Ana", 900, "9"}, {2, "4", "Player 4", 880, "12"}}});
    expect_round_trip(Board{"daily-2026-01-05", {}});
    expect_round_trip(Failure{"this play already has a result"});
}

TEST(OnlineApi, ABodyOutOfShapeIsRefusedInOneLineThatNeverQuotesIt) {
    // Made of one repeated letter so that a run of "xxxx" in a reason can only have come from the
    // body.
    const std::string replay(kMaxReplayBytes + 1, 'x');
    struct Case {
        const char* what;
        std::string reason;  // "" when it is taken
    };
    // Gives the reason for a refusal, or "" when the body parsed. The table below is built from
    // these strings, so each body is parsed before the loop looks at any of them.
    auto result = [](const std::string& body) {
        auto r = from_json<ResultPost>(body);
        return std::holds_alternative<std::string>(r) ? std::get<std::string>(r) : "";
    };
    auto ticket = [](const std::string& body) {
        auto r = from_json<Ticket>(body);
        return std::holds_alternative<std::string>(r) ? std::get<std::string>(r) : "";
    };
    // Left open after its last comma: a case adds the replay field and the closing brace.
    const std::string post = R"({"board":"time","play":"41","rules_version":4,"score":10,"state_hash":"ab",)";
    // The two seeds as strings sit on either side of the 64-bit limit: 18446744073709551615 is the
    // largest that fits, and one more must be refused, not wrapped round to 0.
    for (const Case& c : {
             Case{"a post as the game sends it", result(post + R"("replay":"r"})")},
             Case{"a replay one byte over the bound", result(post + R"("replay":")" + replay + "\"}")},
             Case{"the time board without its play", result(R"({"board":"time","rules_version":4,"score":1,)"
                                                            R"("state_hash":"ab","replay":"r"})")},
             Case{"a hash in capitals", result(R"({"board":"daily-2026-01-05","rules_version":4,"score":1,)"
                                               R"("state_hash":"AB","replay":"r"})")},
             Case{"a score past the cap", result(R"({"board":"daily-2026-01-05","rules_version":4,)"
                                                 R"("score":1000000001,"state_hash":"ab","replay":"r"})")},
             Case{"a ticket as the server sends it", ticket(R"({"play":"41","seed":"18446744073709551615"})")},
             Case{"a seed past 64 bits", ticket(R"({"play":"41","seed":"18446744073709551616"})")},
             Case{"a seed as a number", ticket(R"({"play":"41","seed":12})")},
             Case{"a play that is not an id", ticket(R"({"play":"p-41","seed":"12"})")},
         }) {
        SCOPED_TRACE(c.what);
        // The label decides what is expected: a case whose text contains "as the" must be taken
        // and the others refused. "a seed as a number" does not match, so keep those words out of
        // the label of a new refused case.
        const bool taken = std::string(c.what).find("as the") != std::string::npos;
        EXPECT_EQ(c.reason.empty(), taken) << c.reason;
        EXPECT_LT(c.reason.size(), 80u);
        EXPECT_EQ(c.reason.find("xxxx"), std::string::npos);
    }
    // What a reply leaves out is read as the game always read it.
    const auto t = std::get<Ticket>(from_json<Ticket>(R"({"play":"41","seed":"12","start":{"item1":-3,"item2":"x"}})"));
    // The reply above names no lifetime, so the default applies.
    EXPECT_EQ(t.expires_in, 1800);
    // The count of -3 is raised to 0, and item2, which is not a number, is dropped without the
    // ticket being refused.
    EXPECT_EQ(t.start, (StartValues{{"item1", 0}}));
}

// The server as the game meets it: each answer one of the shapes, and the posted results kept.
class FakeServer final : public HttpClient {
public:
    // Holds the caller's vector by reference, so the vector must be declared before whatever owns
    // this client and outlive it.
    explicit FakeServer(std::vector<std::string>& posts) : posts_(posts) {}
    // Picks the answer at once but only queues it: done runs at the next poll(), never inside
    // send(). The URL must contain "/v1/", as substr throws when find comes back with npos.
    void send(HttpRequest r, Done done) override {
        const std::string path = r.url.substr(r.url.find("/v1/"));
        HttpResponse a{200, {}, {}};
        if (path == "/v1/players") a = {201, to_json(SignUp{"7", std::string(32, 'b'), "Player 7"}), {}};
        else if (path == "/v1/players/me") a.body = to_json(Name{"7", "Player 7", false});
        else if (path == "/v1/plays") {
            const std::string board = std::get<PlayAsk>(from_json<PlayAsk>(r.body)).board;
            // Play ids count up from "1". The time board gets a seed of its own, 987654321, which
            // the played-stage test looks for in the replay; other boards get 5, so a daily run
            // that used the ticket's seed would show.
            a = {201,
                 to_json(Ticket{std::to_string(++plays_), board == "time" ? 987654321u : 5u, 900,
                                sim::ranked::start_values()}),
                 {}};
        } else if (path == "/v1/results") {
            // Stored before the answer is built, so the first result gets id "1".
            posts_.push_back(r.body);
            a = {202, to_json(ResultTaken{std::to_string(posts_.size()), "pending"}), {}};
        } else if (path.rfind("/v1/results/", 0) == 0) a.body = to_json(ResultState{"pending", std::nullopt, false});
        else a.body = to_json(Board{"time", {}});
        answers_.push_back({std::move(done), std::move(a)});
    }
    void poll() override {
        // The queue is emptied before any callback runs, because a callback may call send() again.
        // Pushing onto the vector being walked would invalidate the loop; this way the new answer
        // waits for the next poll.
        auto due = std::move(answers_);
        answers_.clear();
        for (auto& [done, a] : due) done(std::move(a));
    }
    int in_flight() const override { return static_cast<int>(answers_.size()); }

private:
    std::vector<std::string>& posts_;
    std::vector<std::pair<Done, HttpResponse>> answers_;
    int plays_ = 0;
};

TEST(OnlineApi, AReplayAtTheBoundIsSentWithinTheBodysBoundAndOnePastItStaysOnTheDevice) {
    // The shortest lines a replay has, so the JSON's escaping grows the body the most.
    std::string at_bound;
    while (at_bound.size() + 14 <= kMaxReplayBytes) at_bound += "input 1 tap 1\n";
    // The loop stops with fewer than 14 bytes to spare; newlines fill the rest, so the length is
    // exactly the bound.
    at_bound.resize(kMaxReplayBytes, '\n');
    std::vector<std::string> posts;
    SqliteStore save = SqliteStore::in_memory();
    OnlineScores scores(save.database(), "http://127.0.0.1:9", std::make_unique<FakeServer>(posts));
    // The oversized replay goes in first, which also shows that a refused row does not hold up the
    // one behind it.
    scores.add_result("daily-2026-01-05", "", sim::kRulesVersion, 5, "ab", at_bound + "x");
    scores.add_result("daily-2026-01-05", "", sim::kRulesVersion, 6, "ab", at_bound);
    // An answer arrives only on a later poll, and the sign-up comes before the result, so one
    // round would not be enough.
    for (int i = 0; i < 6; ++i) scores.poll();

    ASSERT_EQ(posts.size(), 1u) << "only the one within the bound is sent";
    EXPECT_LE(posts[0].size(), kMaxResultBodyBytes);
    auto parsed = from_json<ResultPost>(posts[0]);
    ASSERT_TRUE(std::holds_alternative<ResultPost>(parsed)) << std::get<std::string>(parsed);
    EXPECT_EQ(std::get<ResultPost>(parsed).replay, at_bound);
    const auto outbox = scores.outbox();
    ASSERT_EQ(outbox.size(), 2u);
    EXPECT_EQ(outbox[0].status, "refused");
    EXPECT_NE(outbox[0].note.find("larger than the server takes"), std::string::npos) << outbox[0].note;
    EXPECT_EQ(outbox[1].status, "pending");
}

// Returns the first board in the world, or null when there is none. The pointer is borrowed from
// the current scene, so fetch it after the stage has started.
SufiaData* board_of(Engine& engine) {
    for (Object o : engine.world().objects())
        if (auto* b = o.get<SufiaData>()) return b;
    return nullptr;
}

TEST(OnlineApi, TheGamesPostOfAPlayedStagePassesTheServersChecksAndIsRecordedOnce) {
    struct Case {
        const char* what;
        bool daily;
        int stored_items;   // the player's own item1 before the play
        bool online;        // a server was reached (else the play runs on a local seed, never sent)
        const char* board;  // where the post goes ("" when none is sent)
    };
    for (const Case& c :
         {Case{"a ranked time play", false, 4, true, "time"}, Case{"the day's stage", true, 4, true, "daily-"},
          Case{"a time play on a local seed", false, 4, false, ""}}) {
        SCOPED_TRACE(c.what);
        std::vector<std::string> posts;
        SessionSetup setup;
        setup.seed = 3;
        setup.config = load_config("/nonexistent-settings-file-for-tests");
        setup.config.online_url = "http://127.0.0.1:9";
        setup.online = true;
        setup.http = [&posts] { return std::make_unique<FakeServer>(posts); };
        setup.time_runs = true;
        Session session(SqliteStore::in_memory(), std::move(setup));
        Engine& engine = session.engine();
        // A ranked play must not start from these 4 items. If they leaked into its replay, the
        // check on the start values at the end would refuse it.
        session.store().set("item1", c.stored_items);
        // Replaces the session's own source before the stage starts; a source with no ticket to
        // give makes the play a local one.
        if (!c.online) session.time_runs()->set_ticket_source([] { return std::nullopt; });
        ASSERT_TRUE(session.start("TopMenu"));
        for (int i = 0; i < 5; ++i) engine.step_frame();  // signed up, a ticket at hand
        // Must be set before the start below, which is where the mark turns the time stage into
        // the day's stage.
        if (c.daily) session.store().set(TimeRuns::kDailyMark, 1);
        ASSERT_TRUE(session.start("time"));

        // A few real moves, taped as the stage's tap areas tape them.
        SufiaData* board = board_of(engine);
        ASSERT_NE(board, nullptr);
        sim::MoveCounts counts;
        for (int i = 0; i < 400; ++i) {
            // True at i = 99, 199, 299 and 399, which gives four taps with arguments 1 to 4. The
            // replay is later expected to hold exactly four inputs.
            if (i % 100 == 99) {
                const sim::Input in{engine.frame(), sim::InputKind::Tap, 1 + i / 100};
                // Taped and applied before the frame steps, so the tape and the board agree on the
                // frame the tap belongs to.
                engine.tape_input(sim::input_name(in.kind), in.arg);
                sim::apply_input(engine, *board, in, counts);
            }
            engine.step_frame();
        }
        // The stage's report, through the run source the session set, counted.
        LocalGameServices& local = session.game_services();
        int records = 0;
        // A copy of the session's source, called from inside the counting wrapper so that the
        // record itself is unchanged.
        LocalGameServices::RunSource taken = local.run_source();
        local.set_run_source([&] {
            ++records;
            return taken();
        });
        engine.game_services()->report_score(321, engine.service_settings().leaderboard_id, nullptr);
        for (int i = 0; i < 3; ++i) engine.step_frame();  // the outbox sends
        // Put back because the wrapper refers to records and taken, which are destroyed before the
        // session is.
        local.set_run_source(std::move(taken));

        EXPECT_EQ(records, 1) << "one record per finished run";
        EXPECT_EQ(local.replays().size(), 1u) << "one local row with its replay";
        const auto outbox = session.online()->scores().outbox();
        ASSERT_EQ(outbox.size(), 1u) << "one outbox row";
        if (!*c.board) {
            EXPECT_TRUE(posts.empty());
            EXPECT_EQ(outbox[0].status, "local");
            // Its replay starts from the player's own items: the server's check would refuse it.
            sim::Replay replay;
            std::istringstream in(local.replays()[0].replay);
            ASSERT_EQ(sim::parse_replay(in, replay), "");
            // An exact reason is expected here, so the refusal has to come from the 4 stored items
            // and not from some other rule.
            EXPECT_EQ(sim::ranked::problem(replay.stage, replay.seconds, replay.field.has_value(), replay.start),
                      "the replay starts with stored items it was not given");
            continue;
        }
        ASSERT_EQ(posts.size(), 1u);
        // The server's reading of the post, and its checks before it queues one.
        auto parsed = from_json<ResultPost>(posts[0]);
        ASSERT_TRUE(std::holds_alternative<ResultPost>(parsed)) << std::get<std::string>(parsed);
        const ResultPost& post = std::get<ResultPost>(parsed);
        // Only the start of the name is compared, as the day's board ends in a date that changes
        // from run to run.
        EXPECT_EQ(post.board.rfind(c.board, 0), 0u) << post.board;
        EXPECT_EQ(post.score, 321);
        EXPECT_EQ(post.rules_version, sim::kRulesVersion);
        EXPECT_TRUE(post.play) << "a ranked play's ticket, or the day's";
        EXPECT_EQ(post.replay, local.replays()[0].replay) << "the one record, locally and online";
        sim::Replay replay;
        std::istringstream in(post.replay);
        ASSERT_EQ(sim::parse_replay(in, replay), "");
        EXPECT_EQ(replay.inputs.size(), 4u);
        EXPECT_EQ(sim::ranked::problem(replay.stage, replay.seconds, replay.field.has_value(), replay.start), "");
        // The day's stage takes its seed from the date even though a server was reached; the time
        // play takes the ticket's.
        EXPECT_EQ(replay.seed, c.daily ? sim::daily_seed(session.time_runs()->day()) : 987654321u);
    }
}

}  // namespace
}  // namespace sufia
