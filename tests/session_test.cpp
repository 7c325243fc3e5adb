// The session's time-stage runs, as the window and the page use them: the menu's Daily makes
// the next time stage the day's (its seed, its day on the result's record) and only that one;
// plain plays take the run seed first and a seed of their own after it; every play starts on
// a fresh clock and physics world, and its record replays what was taped.

#include <gtest/gtest.h>

#include <sstream>

#include "app/session/Session.h"
#include "app/session/TimeRuns.h"
#include "app/sim/Daily.h"
#include "app/sim/Replay.h"
#include "engine/Engine.h"
#include "runtime/config/Config.h"

namespace sufia {
namespace {

struct TimeRunsTest : ::testing::Test {
    static constexpr std::time_t kChristmasEve = 1'766'577'600;  // 2025-12-24 12:00 UTC
    Session session{SqliteStore::in_memory(), [] {
                        SessionSetup s;
                        s.seed = 41;
                        s.config = load_config("/nonexistent-settings-file-for-tests");
                        s.time_runs = true;
                        s.clock = [] { return kChristmasEve; };
                        return s;
                    }()};
    TimeRuns& runs = *session.time_runs();

    // Enters the time stage the way the menu does and plays a few seconds of it.
    void enter_time_stage() {
        session.engine().request_load("TimeGame");
        session.engine().step_frame();
        ASSERT_EQ(session.engine().scene_name(), "TimeGame");
        for (int i = 0; i < 240; ++i) session.engine().step_frame();
    }
};

TEST_F(TimeRunsTest, TheDailyMarkPlaysTheDaysSeedOnceAndPlainPlaysTakeTheRunSeedFirst) {
    ASSERT_TRUE(session.start("TopMenu"));
    session.store().set(TimeRuns::kDailyMark, 1);  // what the menu's Daily button leaves
    enter_time_stage();
    EXPECT_EQ(runs.play_seed(), sim::daily_seed("2025-12-24"));
    EXPECT_EQ(runs.day(), "2025-12-24");
    EXPECT_EQ(session.store().get(TimeRuns::kDailyMark, -1), 0);  // spent
    const auto daily = runs.record();
    ASSERT_TRUE(daily);
    EXPECT_EQ(daily->daily_day, "2025-12-24");
    EXPECT_EQ(daily->rules_version, sim::kRulesVersion);
    sim::Replay replay;
    std::istringstream text(daily->replay);
    ASSERT_EQ(sim::parse_replay(text, replay), "");
    EXPECT_EQ(replay.seed, sim::daily_seed("2025-12-24"));
    EXPECT_EQ(replay.stage, "time");

    // The next time stage is a plain one on the run seed; the one after it a seed of its own.
    ASSERT_TRUE(session.start("TopMenu"));
    EXPECT_FALSE(runs.record()) << "nothing is taped outside the time stage";
    enter_time_stage();
    EXPECT_EQ(runs.play_seed(), 41u);
    EXPECT_EQ(runs.day(), "");
    EXPECT_LT(session.engine().frame(), 300) << "the play starts on a fresh clock";
    ASSERT_TRUE(session.start("TopMenu"));
    enter_time_stage();
    EXPECT_NE(runs.play_seed(), 41u);
    EXPECT_NE(runs.play_seed(), sim::daily_seed("2025-12-24"));
}

}  // namespace
}  // namespace sufia
