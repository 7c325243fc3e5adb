// A few minutes of random play on the real stage: swaps, slides, rotations, reach and the
// field's requests. The board must stay consistent on every frame.

#include <gtest/gtest.h>

#include <set>

#include "tests/support/StageFixture.h"

namespace sufia::boardtest {
namespace {

using SoakTest = StageFixture;

// The board's invariants between frames; returns what is wrong, or "".
std::string broken(const SufiaData& b) {
    if (b.sufiaColor[0] != 0) return "element 0 of the colour array was written";
    for (int c = 1; c <= board_rules::kCells; ++c)
        if (b.sufiaColor[c] < 0 || b.sufiaColor[c] > 7) return "a colour out of range";
    if (b.colorCount < 2 || b.colorCount > 5) return "pool size " + std::to_string(b.colorCount);
    std::set<int> seen;
    // The range test comes first, and insert reports false for a colour already seen: {1, 2, 3}
    // passes, {1, 2, 2} fails at the third element.
    for (int i = 1; i <= b.colorCount; ++i) {
        const int colour = b.colorSoat[i];
        if (colour < 1 || colour > 7 || !seen.insert(colour).second) return "a bad pool element";
    }
    for (int i = b.colorCount + 1; i < 10; ++i)
        if (b.colorSoat[i] != 0) return "a pool element past the pool";
    // This holds in one direction only: a chain may be running with no clear sequence in progress.
    if (b.clearing && !b.ScriptOnline) return "a clear sequence outside a chain";
    // The position counts from 1, and standing on the last entry is legal, because the sequence
    // waits there before it hands over to the refill.
    if (b.clearing && (b.CountNow < 1 || b.CountNow > b.DelCount)) return "the clear position left the list";
    if (b.rensaScore < 0 || b.rensaScore > 9999) return "the chain score left 0..9999";
    return "";
}

TEST_F(SoakTest, RandomPlayKeepsTheBoardConsistent) {
    for (std::uint64_t seed : {3u, 11u}) {
        SCOPED_TRACE(seed);
        // Reseeding has to come before the stage is loaded, so that draws made while loading also
        // repeat for a given seed.
        engine.play_random().reseed(seed);
        loadMedal();
        set_items(5, 5, 5);
        if (seed == 11) {
            // Late in a stage: three colours left, the fever item at hand.
            set_pool({1, 2, 3});
            board_from_rows({"12312", "23123", "31231", "12312", "23123"});
        }
        // The actions have their own xorshift state, apart from the engine's random stream, so the
        // board's draws do not alter the sequence of actions. The state must not be zero, since it
        // would then stay zero; neither seed gives that.
        std::uint64_t x = seed * 0x9e3779b97f4a7c15ull + 1;
        auto next = [&x](int n) {
            x ^= x << 13;
            x ^= x >> 7;
            x ^= x << 17;
            return static_cast<int>(x % static_cast<std::uint64_t>(n));
        };
        int settles = 0;
        bool wasBusy = false, wasFever = false, wasZombie = false;
        int fevers = 0, zombies = 0;
        // 10,800 frames are three minutes at 60 frames a second, and an action every 40 frames
        // makes 270 of them. The gap of two thirds of a second outlasts the half-second lock.
        for (int frame = 0; frame < 60 * 180; ++frame) {
            if (frame % 40 == 0) {
                // Refilled before every action, so that swaps do not die out for lack of coins.
                field->CoinScore = 100;
                if (seed == 11) b->forcedFever();  // pressed often; taken when it may be
                const int action = next(16);
                if (action < 5) {
                    b->SfiaChoisBot(1 + next(25));
                } else if (action < 10) {
                    // x runs from 1 to 700 and is never 0, which would count as no press. The rows
                    // of press and release are drawn separately, so a release may come on another
                    // row.
                    engine.pointer().position = {static_cast<float>(1 + next(700)), 300};
                    b->Idobot1Dowm(1 + next(5));
                    engine.pointer().position = {static_cast<float>(1 + next(700)), 300};
                    b->Idobot1Up(1 + next(5));
                } else if (action < 12) {
                    b->kaitenSufia();
                } else if (action < 14) {
                    if (!CoinMain::REACHS && !CoinMain::FEVERS) field->ReachStart();
                } else if (action == 14) {
                    // One action in 16, then one in 4, gives about four zombie requests in 270
                    // actions.
                    if (next(4) == 0) put(BoardState().zombie_request());
                } else if (next(2) == 0) {
                    put(BoardState().gold_request());
                } else {
                    b->forcedFever();
                }
            }
            engine.step_frame();
            const std::string fault = broken(*b);
            ASSERT_EQ(fault, "") << "frame " << frame;
            // Settles count the change from busy to free, fevers and zombies the change from off
            // to on. The was-flags must therefore be updated after the counting.
            if (wasBusy && !b->ScriptOnline) ++settles;
            fevers += CoinMain::FEVERS && !wasFever;
            zombies += b->ZONMI_MODE && !wasZombie;
            wasFever = CoinMain::FEVERS;
            wasZombie = b->ZONMI_MODE;
            wasBusy = b->ScriptOnline;
        }
        // Without these lower limits the test would also pass on a board that refused every
        // action.
        EXPECT_GT(settles, 10) << "the play did run chains";
        EXPECT_GE(zombies, 1) << "zombie mode was played";
        if (seed == 11) {
            EXPECT_GE(fevers, 1) << "a fever was played";
        }
    }
}

}  // namespace
}  // namespace sufia::boardtest
