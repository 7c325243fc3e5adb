// A stage reached through the menus, started as a run of its own, plays out exactly as the
// same seed and inputs on a fresh engine: what makes a window play's replay verifiable.

#include <gtest/gtest.h>

#include <memory>

#include "app/session/Session.h"
#include "app/sim/Bot.h"
#include "app/sim/Headless.h"
#include "engine/Engine.h"
#include "runtime/config/Config.h"
#include "runtime/store/SqliteStore.h"
#include "tests/support/BotPlays.h"

namespace sufia::sim {
namespace {

TEST(RunRestart, AStageReachedThroughTheMenusReplaysAsAFreshRun) {
    Replay rec = new_run("time", 31, 60);
    nlohmann::ordered_json fresh;
    ASSERT_EQ(play_by_bot(rec, "sensible", fresh), std::nullopt);
    ASSERT_FALSE(rec.inputs.empty());

    // The window's way: one session with its time-stage runs, the menu first, its own clock
    // and draws well under way.
    SessionSetup setup;
    setup.seed = rec.seed;  // the first time-stage play takes the run seed
    setup.config = load_config("/nonexistent-settings-file-for-tests");
    setup.time_runs = true;
    Session session(SqliteStore::in_memory(), std::move(setup));
    Engine& engine = session.engine();
    ASSERT_TRUE(session.start("TopMenu"));
    for (int i = 0; i < 150; ++i) engine.step_frame();
    for (int i = 0; i < 5; ++i) engine.play_random().draw(0, 10);
    engine.request_load("TimeGame");
    engine.step_frame();
    ASSERT_EQ(engine.scene_name(), "TimeGame");
    ASSERT_EQ(engine.frame(), 0);

    Replay again = rec;
    nlohmann::ordered_json replayed;
    ASSERT_EQ(play_loaded(session, again, nullptr, replayed), std::nullopt);
    EXPECT_EQ(replayed["state_hash"], fresh["state_hash"]);
    EXPECT_EQ(replayed["bank_end"], fresh["bank_end"]);
}

}  // namespace
}  // namespace sufia::sim
