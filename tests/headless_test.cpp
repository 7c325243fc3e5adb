// The headless game end to end: a seeded run is reproducible, a recorded run replays
// exactly, every coin is accounted for, and the game's invariants hold throughout.

#include <algorithm>
#include <cstdint>

#include <gtest/gtest.h>

#include "app/sim/Bot.h"
#include "app/sim/Headless.h"
#include "tests/support/BotPlays.h"

namespace sufia::sim {
namespace {

nlohmann::ordered_json run_once(Replay& r, const std::string& bot_name) {
    nlohmann::ordered_json j;
    EXPECT_EQ(play_by_bot(r, bot_name, j), std::nullopt);
    j.erase("wall_seconds");
    j.erase("physics_step_ms");
    return j;
}

TEST(Headless, SameSeedGivesTheSameRunAndAnotherSeedAnother) {
    Replay a = new_run("medal", 11, 40), b = new_run("medal", 11, 40), c = new_run("medal", 12, 40);
    const auto ja = run_once(a, "sensible");
    EXPECT_EQ(ja, run_once(b, "sensible"));
    EXPECT_NE(ja["state_hash"], run_once(c, "sensible")["state_hash"]);
    EXPECT_GT(ja["clear_sequences"].get<int>(), 0);
}

TEST(Headless, RecordedInputsReplayTheRunExactly) {
    for (const char* bot : {"sensible", "person"}) {
        Replay rec = new_run("medal", 5, 40);
        rec.start = {{"item1", 2}, {"item3", 1}};
        auto live = run_once(rec, bot);
        ASSERT_FALSE(rec.inputs.empty()) << bot;
        Replay again = rec;  // the recorded file's contents
        auto replayed = run_once(again, "");
        live.erase("bot");
        replayed.erase("bot");
        EXPECT_EQ(replayed, live) << bot;
    }
}

// Moves of a run: every input but the second tap of a swap, by the frame it was made.
std::vector<std::int64_t> move_starts(const Replay& r) {
    std::vector<std::int64_t> starts;
    for (std::size_t i = 0; i < r.inputs.size(); ++i) {
        const bool second_tap = r.inputs[i].kind == InputKind::Tap && i > 0 && r.inputs[i - 1].kind == InputKind::Tap &&
                                starts.back() == r.inputs[i - 1].frame;
        if (!second_tap) starts.push_back(r.inputs[i].frame);
    }
    return starts;
}

// The shortest time between two moves of a run, in frames.
std::int64_t quickest_move(const std::vector<std::int64_t>& starts) {
    std::int64_t best = INT64_MAX;
    for (std::size_t i = 1; i < starts.size(); ++i) best = std::min(best, starts[i] - starts[i - 1]);
    return best;
}

TEST(Headless, APersonMovesAtAPersonsPace) {
    Replay r = new_run("medal", 9, 180);
    run_once(r, "person");
    const auto starts = move_starts(r);
    ASSERT_GT(starts.size(), 20u);
    for (std::size_t i = 1; i < starts.size(); ++i) EXPECT_GE(starts[i] - starts[i - 1], 20) << i;
    const double per_move = 180.0 / static_cast<double>(starts.size());
    EXPECT_GT(per_move, 1.0);
    EXPECT_LT(per_move, 6.0);  // the board's chains take their time as well
    // The sensible bot plays the same choices without a person's think time: its quickest
    // move comes sooner after the one before.
    Replay fast = new_run("medal", 9, 180);
    run_once(fast, "sensible");
    EXPECT_LT(quickest_move(move_starts(fast)), quickest_move(starts));
}

TEST(Headless, EveryCoinIsAccountedForAndInvariantsHold) {
    for (const char* bot : {"sensible", "random"}) {
        Replay r = new_run("medal", 21, 60);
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
    Replay r = new_run("time", 3, 400);
    const auto j = run_once(r, "sensible");
    EXPECT_GE(j["sim_seconds"].get<double>(), 303.0);  // 3 s countdown and 300 s of play
    EXPECT_LT(j["sim_seconds"].get<double>(), 400.0);
    ASSERT_FALSE(j["time_score"].is_null());
    EXPECT_GE(j["time_score"].get<int>(), 0);
}

}  // namespace
}  // namespace sufia::sim
