// Game state per engine: two games in one process, one after the other or in turns on the
// same thread, each end in the state they reach alone, with nothing of the game handed
// between them (the device's check beside a played stage is background_checks_test.cpp); a
// frame or build that throws leaves the engine it found in charge; and the game keeps to one
// thread.

#include <gtest/gtest.h>

#include <memory>
#include <stdexcept>
#include <thread>
#include <vector>

#include "app/session/ReplayRun.h"
#include "app/sim/Stats.h"
#include "engine/Engine.h"
#include "runtime/config/Config.h"
#include "runtime/physics/OdePhysics.h"
#include "tests/support/BotPlays.h"

namespace sufia {
namespace {

const Config& no_settings() {
    static const Config config = load_config("/nonexistent-settings-file-for-tests");
    return config;
}

std::string hash_of(sim::ReplayRun& r) { return sim::hash_text(sim::state_hash_of(r.engine(), r.board(), r.field())); }

struct Played {
    sim::Replay run;
    std::string hash;  // the state at the end, played alone
};

// Two bot plays of the medal stage, each played once alone by the simulator; the first reaches
// reach (at 54.6 s), the second none, so the flags the games once shared tell them apart.
const std::vector<Played>& plays() {
    static const std::vector<Played> made = [] {
        std::vector<Played> out;
        for (std::uint64_t seed : {31u, 17u}) {
            sim::Replay run = sim::new_run("medal", seed, 65);
            nlohmann::ordered_json summary;
            EXPECT_EQ(sim::play_by_bot(run, "sensible", summary), std::nullopt);
            out.push_back({run, summary["state_hash"].get<std::string>()});
        }
        return out;
    }();
    return made;
}

TEST(GameState, TwoGamesOnOneThreadPlayAsEachDoesAloneOneAfterTheOtherAndInTurns) {
    const auto& p = plays();
    ASSERT_NE(p[0].hash, p[1].hash);
    struct Case {
        const char* name;
        int slice;        // frames per turn
        bool one_by_one;  // the first plays to its end before the second starts
    };
    for (const Case c : {Case{"one after the other", 600, true}, Case{"frame by frame in turn", 1, false}}) {
        SCOPED_TRACE(c.name);
        // Both alive throughout, each on a session and engine of its own, as the device's check
        // plays one beside the game in play.
        sim::ReplayRun a(p[0].run, no_settings(), sim::ReplayRun::Beside::AnotherGame);
        sim::ReplayRun b(p[1].run, no_settings(), sim::ReplayRun::Beside::AnotherGame);
        int flags_apart = 0;  // turns after which one game is in reach and the other not
        if (c.one_by_one) {
            while (!a.step(c.slice)) {
            }
            while (!b.step(c.slice)) {
            }
        } else {
            while (!(a.over() && b.over())) {
                a.step(c.slice);
                b.step(c.slice);
                flags_apart += a.engine().game_state().reach != b.engine().game_state().reach;
            }
            EXPECT_GT(flags_apart, 0) << "the two games never differed in their flags";
        }
        EXPECT_EQ(hash_of(a), p[0].hash);
        EXPECT_EQ(hash_of(b), p[1].hash);
    }
}

class Thrower : public Behaviour<Thrower> {
public:
    void update() override { throw std::runtime_error("a fault in a frame"); }
};

TEST(CurrentEngine, AFrameOrBuildThatThrowsLeavesTheEngineItFoundInCharge) {
    Engine outer, inner;
    inner.build([] { create_object("thrower").add<Thrower>(); });
    struct Case {
        const char* name;
        void (*run)(Engine&);
    };
    for (const Case c : {Case{"a frame", [](Engine& e) { e.step_frame(); }},
                         Case{"a build", [](Engine& e) { e.build([] { throw std::runtime_error("a fault"); }); }}}) {
        SCOPED_TRACE(c.name);
        CurrentEngine in_charge(&outer);
        EXPECT_THROW(c.run(inner), std::runtime_error);
        EXPECT_EQ(Engine::current(), &outer);
    }
}

TEST(CurrentEngine, EnginesGoneInAnyOrderLeaveNoGoneEngineInCharge) {
    ASSERT_EQ(Engine::current(), nullptr);
    auto first = std::make_unique<Engine>();
    auto second = std::make_unique<Engine>();  // made last: in charge, the first found before it
    first.reset();
    EXPECT_EQ(Engine::current(), second.get());
    second.reset();
    EXPECT_EQ(Engine::current(), nullptr) << "the engine found before the second is gone";
}

using GameThreadDeathTest = ::testing::Test;

TEST_F(GameThreadDeathTest, AnEngineOrPhysicsMadeOnASecondThreadStopsTheGameWithAMessage) {
    struct Case {
        const char* name;
        void (*make)();
    };
    for (const Case c : {Case{"an engine", [] { Engine e; }}, Case{"a physics world", [] { OdePhysics p; }}}) {
        SCOPED_TRACE(c.name);
        EXPECT_DEATH(
            {
                Engine game;  // this thread is the game's
                std::thread([&] { c.make(); }).join();
            },
            "on a second thread; the game runs on one thread per process");
    }
}

}  // namespace
}  // namespace sufia
