// One move from tap to coins in the pusher, and the warp swap's refusals and corner cases.

#include <gtest/gtest.h>

#include "board/Flower.h"
#include "board/IdoSufia.h"
#include "board/MovSufia.h"
#include "board/sufiaColor.h"
#include "scenes/Stage.h"
#include "tests/support/StageFixture.h"

namespace sufia::boardtest {
namespace {

using MoveTest = StageFixture;

// Swapping cell 3 (colour 2) with cell 20 (colour 1) makes an L of five 1s: 1, 2, 3, 8, 13.
const Rows kLBoard = {"11245", "23153", "45132", "32451", "54213"};

TEST_F(MoveTest, WarpSwapToCoinsInThePusher) {
    loadMedal();
    board_from_rows(kLBoard);
    field->CoinScore = 10;
    // The flight's prize draw (no prize), then the refill of the five holes, top-left first.
    script({2, 3, 4, 1, 1, 2});

    b->SfiaChoisBot(3);
    EXPECT_EQ(field->CoinScore, 10) << "the first tap is free";
    EXPECT_FALSE(sphere(3).active());
    EXPECT_TRUE(b->sufiaWarpOut[3].active());
    engine.advance(0.5);  // the first warp-out has ended; the cell waits, hidden
    EXPECT_FALSE(sphere(3).active());
    b->SfiaChoisBot(20);
    EXPECT_EQ(field->CoinScore, 7) << "the second tap pays 3";

    ASSERT_TRUE(step_until(1.0, [&] { return b->ScriptOnline; })) << "the warp-in end checks the board";
    EXPECT_EQ(b->sufiaColor[3], 1);
    EXPECT_EQ(b->sufiaColor[20], 2);
    EXPECT_EQ(b->choisNum1, 0);
    EXPECT_EQ(b->choisNum2, 0);

    ASSERT_TRUE(step_until(1.0, [&] { return b->sufiaMoves[1]; }));
    const auto bursts = log.shown("Burst");
    ASSERT_EQ(bursts.size(), 5u);
    const char* cells[] = {"Burst1", "Burst2", "Burst3", "Burst8", "Burst13"};
    for (std::size_t i = 0; i < bursts.size(); ++i) {
        EXPECT_EQ(bursts[i].name, cells[i]) << "ascending cell order";
        EXPECT_EQ(bursts[i].time_us - bursts[0].time_us, static_cast<std::int64_t>(i) * 100'000);
    }
    EXPECT_EQ(heard("se0"), 5u);
    const Object icon = b->sufiaMov[1];
    EXPECT_EQ(icon.get<MovSufia>()->score, 5) << "the whole sequence in one flight";
    const Vec2 from = stage_layout::cell_centre(13);
    EXPECT_EQ(icon.position(), (Vec3{from.x, from.y, 0})) << "from the last cleared cell";
    EXPECT_EQ(log.shown("Firework1").at(0).position, (Vec3{from.x, from.y, 0}));
    EXPECT_EQ(b->rensaScore, 0);
    const std::int64_t launched = engine.now_us();

    ASSERT_TRUE(step_until(2.0, [&] { return !b->ScriptOnline; })) << "the chain settles";
    EXPECT_EQ(rows(), (Rows{"34245", "23153", "45132", "32452", "54213"})) << "holes refilled from above";

    ASSERT_TRUE(step_until(2.0, [&] { return field->CoinPay > 0; }));
    const double flight = static_cast<double>(engine.now_us() - launched) / 1e6;
    EXPECT_GT(flight, 0.95);
    EXPECT_LT(flight, 1.15);
    EXPECT_EQ(field->CoinPay, 5);
    EXPECT_FALSE(b->sufiaMoves[1]) << "the arrival frees its slot";
    EXPECT_FALSE(icon.active());

    ASSERT_TRUE(step_until(2.0, [&] { return field->CoinPay == 0 && !field->payMode; }));
    const auto coins = log.named("Coin");
    ASSERT_EQ(coins.size(), 5u);
    const Vec3 top = field->BronPoint.position(), left = field->BronPoint1.position(),
               right = field->BronPoint2.position();
    EXPECT_EQ(coins[0].position, top);
    EXPECT_EQ(coins[1].position, left);
    EXPECT_EQ(coins[2].position, right);
    EXPECT_EQ(coins[3].position, top);
    EXPECT_EQ(coins[4].position, top);
    EXPECT_EQ(coins[0].time_us, coins[2].time_us) << "three at once while five or more are owed";
    EXPECT_EQ(coins[3].time_us - coins[0].time_us, 200'000);
    EXPECT_EQ(coins[4].time_us - coins[3].time_us, 200'000);

    engine.advance(0.5);
    EXPECT_EQ(shown(b->sufiaMov[1].get<MovSufia>()->TG.get<Flower>()->FlowerScore[1]), 5);
}

TEST_F(MoveTest, SwapRefusals) {
    loadMedal();
    struct Case {
        const char* what;
        int bank;
        bool busy, timeUp;
        int firstTap;  // 0: none before the tap under test
        int tap;
        bool accepted;
    };
    const Case cases[] = {
        {"three coins are enough", 3, false, false, 0, 7, true},   {"two coins are not", 2, false, false, 0, 7, false},
        {"a running chain refuses", 10, true, false, 0, 7, false}, {"time-up refuses", 10, false, true, 0, 7, false},
        {"the chosen cell again", 10, false, false, 7, 7, false},  {"a second cell", 10, false, false, 7, 9, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        put(BoardState().chosen(0, 0).busy(false).time_up(false));
        field->CoinScore = c.bank;
        if (c.firstTap) b->SfiaChoisBot(c.firstTap);
        put(BoardState().busy(c.busy).time_up(c.timeUp));
        engine.clear_sound_log();
        const int bank = field->CoinScore;
        b->SfiaChoisBot(c.tap);
        const bool took = c.firstTap ? b->choisNum2 == c.tap : b->choisNum1 == c.tap;
        EXPECT_EQ(took, c.accepted);
        EXPECT_EQ(heard("se2"), c.accepted ? 1u : 0u);
        EXPECT_EQ(field->CoinScore, bank - (c.accepted && c.firstTap ? 3 : 0));
        engine.advance(1.0);
    }
    // An exchange under way refuses a third tap.
    put(BoardState().busy(false).time_up(false).chosen(4, 5));
    field->CoinScore = 10;
    b->SfiaChoisBot(6);
    EXPECT_EQ(field->CoinScore, 10);
    EXPECT_TRUE(sphere(6).active());
}

// The first chosen cell is empty by the rules; its warp-out stays on a faint image of the
// chosen sphere until the exchange's warp-in takes its place, or until the choice goes away.
TEST_F(MoveTest, TheFirstChoiceWaitsAsAFaintImageOfItsSphere) {
    loadMedal();
    field->CoinScore = 10;
    const Object faint = b->sufiaWarpOut[7];
    auto alpha = [](Object o) { return o.get<UiImage>()->tint.a; };

    b->SfiaChoisBot(7);  // cell 7 holds colour 4
    engine.advance(1.0);
    EXPECT_FALSE(sphere(7).active()) << "the rules keep the cell empty";
    ASSERT_TRUE(faint.active());
    EXPECT_EQ(texture_name(faint.get<UiImage>()->texture), "sphere_4");
    EXPECT_GT(alpha(faint), 0.2f);
    EXPECT_LT(alpha(faint), 0.6f);
    EXPECT_LT(faint.local_scale().x, 0.9f);
    EXPECT_GT(faint.local_scale().x, 0.5f);
    EXPECT_TRUE(find_object("ChoiceRing").active()) << "ringed";

    b->SfiaChoisBot(9);
    ASSERT_TRUE(step_until(0.5, [&] { return b->sufiaWarpint[7].active(); }));
    EXPECT_FALSE(faint.active()) << "the warp-in replaces the faint image";
    EXPECT_FALSE(b->sufiaWarpOut[9].active()) << "the second choice never waits";
    ASSERT_TRUE(step_until(1.0, [&] { return b->choisNum1 == 0; }));
    EXPECT_TRUE(sphere(7).active());
    EXPECT_EQ(alpha(b->sufiaWarpint[7]), 1.f) << "the warp-in is not faint";

    // The cell chosen first again later, then the choice dropped: the image goes with it.
    b->SfiaChoisBot(9);
    engine.advance(1.0);
    ASSERT_TRUE(b->sufiaWarpOut[9].active());
    put(BoardState().chosen(0));  // the choice dropped some other way
    engine.advance(0.1);
    EXPECT_FALSE(b->sufiaWarpOut[9].active());
}

TEST_F(MoveTest, BothWarpOutsEndingAfterTheSecondTapWriteTheCapturedColoursOnce) {
    loadMedal();
    field->CoinScore = 10;
    // Cell 1 holds 1, cell 2 holds 2; both chosen in the same frame.
    b->SfiaChoisBot(1);
    b->SfiaChoisBot(2);
    // A slide between the tap and the exchange changes what the cells hold: the exchange
    // still writes the colours captured at the taps.
    put(BoardState().colour(1, 5));
    ASSERT_TRUE(step_until(1.0, [&] { return b->choisNum1 == 0; }));
    EXPECT_EQ(heard("se3"), 2u) << "each warp-out end starts the warp-in";
    EXPECT_EQ(b->sufiaColor[1], 2);
    EXPECT_EQ(b->sufiaColor[2], 1);
    EXPECT_EQ(sphere_texture(1), "sphere_2");
    EXPECT_TRUE(sphere(1).active());
    EXPECT_TRUE(sphere(2).active());
    EXPECT_EQ(field->CoinScore, 7);
}

TEST_F(MoveTest, AnArrivalShowsWhatItsCellHoldsWhenItEnds) {
    loadMedal();
    animations_by_hand();
    b->Rido(1);  // row 1 "12345" becomes "51234"
    EXPECT_FALSE(sphere(1).active());
    put(BoardState().colour(2, 0));  // cleared while its arrival plays
    finish(b->sufiaL[1]);
    finish(b->sufiaL[2]);
    EXPECT_TRUE(sphere(1).active());
    EXPECT_EQ(sphere_texture(1), "sphere_5");
    EXPECT_EQ(sphere(1).get<sufiaColor>()->colors, 5);
    EXPECT_FALSE(sphere(2).active()) << "an empty cell's sphere stays hidden";
    EXPECT_FALSE(b->sufiaL[1].active()) << "the animation hides itself";

    // A relay of no kind only hides itself.
    Object stray = b->sufiaL[3];
    IdoSufia* relay = stray.get<IdoSufia>();
    relay->kind = IdoSufia::Kind::None;
    const bool before = sphere(3).active();
    relay->Returnsufia();
    EXPECT_FALSE(stray.active());
    EXPECT_EQ(sphere(3).active(), before);
}

}  // namespace
}  // namespace sufia::boardtest
