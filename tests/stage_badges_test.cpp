// What the stage and the menu show about the game's state, on the real scenes: the colours
// left in the pool on the three-colours badge, the field's drag hint shown once per save, the
// menu's bank, and the puff where a zombie piece is taken off the field.

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "field/Contol.h"
#include "platform/Model.h"
#include "scenes/Badges.h"
#include "tests/support/StageFixture.h"

namespace sufia::boardtest {
namespace {

using StageBadges = StageFixture;

TEST_F(StageBadges, TheThreeColoursBadgeShowsThePoolsOwnColoursAndTheirCount) {
    struct Case {
        std::vector<int> pool;
        const char* words;
    };
    loadMedal();
    b->TreeColors.set_active(true);
    const PoolBadge* badge = b->TreeColors.get<PoolBadge>();
    ASSERT_NE(badge, nullptr);
    // Three colours as the pool came down to them, then the zombie colour added on top.
    for (const Case& c : {Case{{2, 4, 5}, "3 COLOURS"}, Case{{1, 3, 4}, "3 COLOURS"}, Case{{2, 4, 5, 6}, "4 COLOURS"}}) {
        set_pool(c.pool);
        engine.step_frame();
        std::vector<std::string> shown_balls;
        for (Object ball : badge->balls)
            if (ball.active()) shown_balls.push_back(texture_name(ball.get<UiImage>()->texture));
        std::vector<std::string> want;
        for (int colour : c.pool) want.push_back("sphere_" + std::to_string(colour));
        EXPECT_EQ(shown_balls, want);
        EXPECT_EQ(b->TreeColors.get<UiText>()->text, c.words);
    }
}

TEST_F(StageBadges, TheFieldDragHintShowsOnTheFirstPlayOnlyAndGoesByItself) {
    for (bool time_stage : {false, true, false}) {
        SCOPED_TRACE(time_stage ? "time stage" : "medal stage");
        const bool first = !store.has("hint_field_drag");
        load(time_stage);
        EXPECT_EQ(static_cast<bool>(find_object("FieldDragHint")), first);
        EXPECT_TRUE(store.has("hint_field_drag")) << "remembered at once";
        engine.advance(7);
        EXPECT_FALSE(find_object("FieldDragHint")) << "the hint stays";
    }
}

TEST_F(StageBadges, AFieldDragEndsTheHintAtOnce) {
    loadMedal();
    ASSERT_TRUE(find_object("FieldDragHint"));
    find_object("FieldTouch").get<Contol>()->Zflg = 1;
    engine.step_frame();
    EXPECT_FALSE(find_object("FieldDragHint"));
}

TEST_F(StageBadges, TheMenuShowsTheSavedBankInFull) {
    for (int coins : {-1, 1234567, 2147483647}) {
        SCOPED_TRACE(coins);
        if (coins >= 0) store.set("Coins", coins);
        ASSERT_TRUE(engine.load_now("TopMenu"));
        engine.step_frame();
        EXPECT_EQ(shown(find_object("MenuBankDigits")), coins < 0 ? 100 : coins);
    }
}

TEST_F(StageBadges, ATakenZombiePieceLeavesAPuffThatFadesAndGoes) {
    loadMedal();
    Object piece = create_object("ZombiePiece");
    piece.set_tag("Zonbi");
    piece.set_position({1.5f, 0.4f, 2.f});
    engine.step_frame();
    b->ZonbiDelete();
    engine.step_frame();
    Object puff = find_object("ZombieGone");
    ASSERT_TRUE(puff) << "no effect where the piece was";
    EXPECT_FALSE(find_object("ZombiePiece"));
    EXPECT_NEAR(puff.position().x, 1.5f, 1e-4);
    EXPECT_NEAR(puff.position().z, 2.f, 1e-4);
    std::vector<Object> models;
    for (Object c : puff.children())
        if (c.get<Model>()) models.push_back(c);
    ASSERT_GE(models.size(), 2u) << "the effect has no look";
    const float alpha0 = models[0].get<Model>()->color.a;
    const float scale0 = puff.local_scale().x;
    engine.advance(0.5);
    EXPECT_LT(models[0].get<Model>()->color.a, alpha0 * 0.7f) << "it does not fade";
    EXPECT_GT(puff.local_scale().x, scale0 * 1.5f) << "it does not burst outwards";
    engine.advance(0.7);
    EXPECT_FALSE(find_object("ZombieGone")) << "the effect stays";
}

}  // namespace
}  // namespace sufia::boardtest
