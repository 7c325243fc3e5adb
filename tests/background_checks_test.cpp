// The device's own check of a stored result, between the frames of the game being played: a
// time stage played by the bot is stored with its replay, then re-run a slice at a time while
// a medal stage plays on the same thread. The verdict is the verifier's, the result board's
// standing gets its tick, and the medal stage plays exactly as it does with no check beside it.

#include <gtest/gtest.h>

#include <chrono>
#include <sstream>

#include "app/session/BackgroundChecks.h"
#include "app/session/Session.h"
#include "app/sim/Stats.h"
#include "board/SufiaData.h"
#include "engine/Engine.h"
#include "field/CoinMain.h"
#include "runtime/config/Config.h"
#include "runtime/services/LocalGameServices.h"
#include "tests/support/BotPlays.h"

namespace sufia {
namespace {

SessionSetup window_like(std::uint64_t seed) {
    SessionSetup s;
    s.seed = seed;
    s.config = load_config("/nonexistent-settings-file-for-tests");
    s.time_runs = true;
    return s;
}

// Stores a result as the time stage's report would, with the given record.
void store_result(Session& session, std::int64_t score, const RunRecord& record) {
    LocalGameServices& services = session.game_services();
    services.set_run_source([record] { return std::optional<RunRecord>(record); });
    services.report_score(score, session.engine().service_settings().leaderboard_id, nullptr);
    services.set_run_source({});
}

std::string medal_hash(Session& s) { return sim::hash_text(sim::state_hash_of(s.engine(), *s.board(), *s.field())); }

TEST(BackgroundChecks, AResultIsCheckedBetweenTheFramesOfAMedalStageAndNeitherGameNoticesTheOther) {
    sim::Replay run = sim::new_run("time", 17, 600);
    nlohmann::ordered_json summary;
    ASSERT_EQ(sim::play_by_bot(run, "sensible", summary), std::nullopt);
    std::ostringstream text;
    sim::write_replay(text, run);
    const RunRecord real{text.str(), sim::kRulesVersion, summary["reported_hash"].get<std::string>(), "", ""};
    const std::int64_t score = summary["time_score"].get<std::int64_t>();

    Session session(SqliteStore::in_memory(), window_like(5));
    // An older result of other rules is marked at once, with no re-run.
    store_result(session, 10, RunRecord{real.replay, sim::kRulesVersion + 1, real.state_hash, "", ""});
    store_result(session, score, real);
    EXPECT_EQ(session.game_services().last_standing().check, Standing::Check::Pending);

    ASSERT_TRUE(session.start("medal"));
    int frames = 0;
    while (session.checks()->busy() || session.checks()->checked() < 2) {
        session.engine().step_frame();
        // The slice leaves the game's own state and engine in charge, whatever the re-run went
        // through on its own.
        const GameState before = session.engine().game_state();
        Engine* current = Engine::current();
        session.checks()->work(std::chrono::milliseconds(3));
        ASSERT_TRUE(session.engine().game_state() == before);
        ASSERT_EQ(Engine::current(), current);
        ASSERT_LT(++frames, 200'000) << "the check never ended";
    }
    EXPECT_EQ(session.game_services().last_standing().check, Standing::Check::Verified);
    const auto rows = session.game_services().replays();
    ASSERT_EQ(rows.size(), 2u);
    EXPECT_EQ(rows[0].verdict, "other-rules");
    EXPECT_EQ(rows[1].verdict, "verified");

    // The same medal stage alone, as many frames: the same state to the last coin.
    Session alone(SqliteStore::in_memory(), window_like(5));
    ASSERT_TRUE(alone.start("medal"));
    for (int i = 0; i < frames; ++i) alone.engine().step_frame();
    EXPECT_EQ(medal_hash(session), medal_hash(alone));
}

TEST(BackgroundChecks, AStageInPlayLendsTheCheckNoTime) {
    Session session(SqliteStore::in_memory(), window_like(6));
    store_result(session, 5,
                 RunRecord{"sufia-replay 1\nstage time\nseed 1\nseconds 400\nend\n", sim::kRulesVersion, "00", "", ""});
    ASSERT_TRUE(session.start("medal"));
    for (int i = 0; i < 30; ++i) {
        session.engine().step_frame();
        session.between_frames();
    }
    EXPECT_FALSE(session.checks()->busy());
    EXPECT_EQ(session.checks()->checked(), 0);
    ASSERT_TRUE(session.start("TopMenu"));
    session.engine().step_frame();
    session.between_frames();
    EXPECT_TRUE(session.checks()->busy()) << "the menu lends it time";
}

}  // namespace
}  // namespace sufia
