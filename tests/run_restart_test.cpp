// A stage reached through the menus, started as a run of its own, plays out exactly as the
// same seed and inputs on a fresh engine: what makes a window play's replay verifiable.

#include <gtest/gtest.h>

#include <memory>

#include "app/sim/Bot.h"
#include "app/sim/Headless.h"
#include "engine/Engine.h"
#include "runtime/config/Config.h"
#include "runtime/physics/OdePhysics.h"
#include "runtime/services/DesktopServices.h"
#include "runtime/store/SqliteStore.h"
#include "tests/support/BotPlays.h"
#include "scenes/Registry.h"

namespace sufia::sim {
namespace {

TEST(RunRestart, AStageReachedThroughTheMenusReplaysAsAFreshRun) {
    Replay rec = new_run("time", 31, 60);
    nlohmann::ordered_json fresh;
    ASSERT_EQ(play_by_bot(rec, "sensible", fresh), "");
    ASSERT_FALSE(rec.inputs.empty());

    // The window's way: one engine, the menu first, its own clock and draws well under way.
    SqliteStore store = SqliteStore::in_memory();
    Engine engine(EngineConfig{777, 60});
    engine.set_store(&store);
    DesktopServices services(engine, store.handle(), load_config("/nonexistent-settings-file-for-tests"));
    auto physics = std::make_unique<OdePhysics>();
    engine.set_physics(physics.get());
    register_scenes(engine);
    ASSERT_TRUE(engine.load_now("TopMenu"));
    for (int i = 0; i < 150; ++i) engine.step_frame();
    for (int i = 0; i < 5; ++i) engine.play_random().draw(0, 10);
    engine.set_scene_hook([&](const std::string& scene) {
        if (scene != "TimeGame") return;
        physics = std::make_unique<OdePhysics>();
        engine.set_physics(physics.get());
        engine.restart_run(rec.seed);
    });
    engine.request_load("TimeGame");
    engine.step_frame();
    ASSERT_EQ(engine.scene_name(), "TimeGame");
    ASSERT_EQ(engine.frame(), 0);

    Replay again = rec;
    nlohmann::ordered_json replayed;
    ASSERT_EQ(play_loaded(engine, again, nullptr, replayed), "");
    EXPECT_EQ(replayed["state_hash"], fresh["state_hash"]);
    EXPECT_EQ(replayed["bank_end"], fresh["bank_end"]);
}

}  // namespace
}  // namespace sufia::sim
