// The prize table against the rules it names: the board's drop gives each prize with the odds
// the rules state, and the stage lists its prize pieces by id, which both the board's drop
// and the front volume's follow-ups rely on.

#include <gtest/gtest.h>

#include "field/ItemID.h"
#include "field/PrizeRules.h"
#include "tests/support/StageFixture.h"

namespace sufia::boardtest {
namespace {

using namespace prize_rules;

TEST(PrizeTable, DropChancesAreTheRulesOdds) {
    const double past_first = 0.5 * 248.0 / 249.0;  // a half, then not the 1 in 249
    struct Case {
        Prize prize;
        double calm, busy;  // in calm play; under reach, fever or zombie mode
    };
    const Case cases[] = {
        {Prize::SlideFollowUp, 1.0 / 6, 1.0 / 6},
        {Prize::PocketFollowUp, 1.0 / 6, 1.0 / 6},
        {Prize::Gold, 1.0 / 6, 1.0 / 6},
        {Prize::ModeFollowUp, past_first / 5, past_first / 5},
        {Prize::StoredItem, past_first * 0.8 * 0.25, past_first * 0.8 * 0.25},
        {Prize::Zombie, past_first * 0.8 * 0.5 * 0.5, 0},
        {Prize::Blank, 0, 0},
        {Prize::Slide, 0, 0},
        {Prize::SidePockets, 0, 0},
        {Prize::Reach, 0, 0},
    };
    double calm_total = 0;
    for (const Case& c : cases) {
        SCOPED_TRACE(prize_row(id(c.prize))->name);
        EXPECT_NEAR(drop_chance(c.prize, true), c.calm, 1e-12);
        EXPECT_NEAR(drop_chance(c.prize, false), c.busy, 1e-12);
        calm_total += drop_chance(c.prize, true);
    }
    // What is left is a drop of nothing: the 1 in 249, the failed confirm, the failed zombie.
    const double nothing = 0.5 / 249 + past_first * 0.8 * (0.25 + 0.25);
    EXPECT_NEAR(calm_total + nothing, 1.0, 1e-12);
}

TEST(PrizeTable, RowsAreInIdOrderAndFollowUpsStayInTheTable) {
    for (i32 n = 1; n <= kPrizeCount; ++n) {
        const PrizeRow* row = prize_row(n);
        ASSERT_NE(row, nullptr);
        EXPECT_EQ(id(row->id), n);
        EXPECT_FALSE(row->name.empty());
        if (row->starts == Starts::FollowUp) {
            EXPECT_NE(prize_row(id(row->follow_up)), nullptr) << n;
            EXPECT_NE(prize_row(id(row->follow_up_in_mode)), nullptr) << n;
        }
    }
    EXPECT_EQ(prize_row(0), nullptr);
    EXPECT_EQ(prize_row(kPrizeCount + 1), nullptr);
    // Every pick of a drop step names exactly one prize.
    for (i32 step = 1; step <= static_cast<i32>(kDropSteps.size()); ++step)
        for (i32 pick = 1; pick <= drop_picks(step); ++pick) EXPECT_NE(dropped_by(step, pick), nullptr) << step;
}

using PrizePieces = StageFixture;

// The stage hands the same list to the board's drop and to the front volume's follow-ups.
TEST_F(PrizePieces, TheStageListsEachPieceAtItsId) {
    loadMedal();
    ASSERT_GT(b->items.size(), static_cast<std::size_t>(kPrizeCount));
    for (i32 n = 1; n <= kPrizeCount; ++n) {
        SCOPED_TRACE(prize_row(n)->name);
        const Object piece = b->items[static_cast<std::size_t>(n)];
        const auto* label = piece.get<ItemID>();
        ASSERT_NE(label, nullptr);
        EXPECT_EQ(label->TiemIDs, n);
        EXPECT_EQ(piece.tag(), n == id(Prize::Zombie) ? "Zonbi" : "Takara");
    }
}

}  // namespace
}  // namespace sufia::boardtest
