// The headless game end to end: a seeded run is reproducible, a recorded run replays
// exactly, every coin is accounted for, and the game's invariants hold throughout.

#include <gtest/gtest.h>

#include "app/sim/Bot.h"
#include "app/sim/Headless.h"

namespace sufia::sim {
namespace {

nlohmann::ordered_json run_once(Replay& r, const std::string& bot_name) {
    auto bot = bot_name.empty() ? nullptr : make_bot(bot_name, r.seed);
    nlohmann::ordered_json j;
    EXPECT_EQ(play(r, bot.get(), "/nonexistent-settings-file-for-tests", j), "");
    j.erase("wall_seconds");
    return j;
}

Replay setup(const std::string& stage, std::uint64_t seed, double seconds) {
    Replay r;
    r.stage = stage;
    r.seed = seed;
    r.seconds = seconds;
    return r;
}

TEST(Headless, SameSeedGivesTheSameRunAndAnotherSeedAnother) {
    Replay a = setup("medal", 11, 40), b = setup("medal", 11, 40), c = setup("medal", 12, 40);
    const auto ja = run_once(a, "sensible");
    EXPECT_EQ(ja, run_once(b, "sensible"));
    EXPECT_NE(ja["state_hash"], run_once(c, "sensible")["state_hash"]);
    EXPECT_GT(ja["clear_sequences"].get<int>(), 0);
}

TEST(Headless, RecordedInputsReplayTheRunExactly) {
    Replay rec = setup("medal", 5, 40);
    rec.start = {{"item1", 2}, {"item3", 1}};
    const auto live = run_once(rec, "sensible");
    ASSERT_FALSE(rec.inputs.empty());
    Replay again = rec;  // the recorded file's contents
    EXPECT_EQ(run_once(again, ""), live);
}

TEST(Headless, EveryCoinIsAccountedForAndInvariantsHold) {
    for (const char* bot : {"sensible", "random"}) {
        Replay r = setup("medal", 21, 60);
        const auto j = run_once(r, bot);
        EXPECT_EQ(j["coins_spawned"].get<long>(),
                  j["coins_banked"].get<long>() + j["coins_removed"].get<long>() + j["coins_on_field"].get<long>())
            << bot;
        EXPECT_TRUE(j["invariant_violations"].empty()) << bot << ": " << j["invariant_violations"].dump();
        EXPECT_EQ(j["coins_lost"].get<long>(), 0) << bot;
        EXPECT_TRUE(j["time_score"].is_null());
        // The carpet, measured after the first 30 s.
        EXPECT_GE(j["field_coins_median"].get<int>(), j["field_coins_min"].get<int>()) << bot;
        EXPECT_GT(j["field_coins_min"].get<int>(), 100) << bot;
    }
}

TEST(Headless, TimeStageEndsByItselfWithTheBankAsItsScore) {
    Replay r = setup("time", 3, 400);
    const auto j = run_once(r, "sensible");
    EXPECT_GE(j["sim_seconds"].get<double>(), 303.0);  // 3 s countdown and 300 s of play
    EXPECT_LT(j["sim_seconds"].get<double>(), 400.0);
    ASSERT_FALSE(j["time_score"].is_null());
    EXPECT_GE(j["time_score"].get<int>(), 0);
}

}  // namespace
}  // namespace sufia::sim
