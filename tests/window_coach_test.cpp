// The coach on the hint line, in a real window on SDL's off-screen driver: played into each
// situation it teaches (a colour down to its last spheres, a reach with three colours, zombie
// mode), it says what helps once the board stands still (a chance at once) and keeps it while
// the player works, says why a count rose, waits longer once the player has reached fevers
// on their own, keeps quiet in a fever and when switched off, and says what a fever paid when
// it ends; the pool view counts the colours in play.

#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "app/WindowHost.h"
#include "runtime/input/UiPointer.h"
#include "runtime/render/Layout.h"
#include "scenes/Coach.h"
#include "scenes/Stage.h"
#include "tests/support/BoardState.h"
#include "tests/support/WindowStageFixture.h"

namespace sufia {
namespace {

struct WindowCoach : boardtest::WindowStageFixture {
    void seconds(double s) { frames(static_cast<int>(s * 60)); }
    void tap_cell(int cell) {
        tap(stage_layout::cell_centre(cell));
        frames(1);
    }
    std::string words() {
        const UiText* t = find_object("MoveHint").get<UiText>();
        return t ? t->text : "<no hint line>";
    }
    const Coach& coach() { return *find_object("MoveHint").get<Coach>(); }
    int on_board(int colour) {
        int n = 0;
        for (int c = 1; c <= board_rules::kCells; ++c) n += b->sufiaColor[static_cast<std::size_t>(c)] == colour;
        return n;
    }
};

bool has(const std::string& text, const std::string& part) { return text.find(part) != std::string::npos; }

TEST_F(WindowCoach, ASwapThatLeavesOnePurpleBringsTheRareColourAdviceOnceTheBoardIsStill) {
    store.set("Coins", 50);
    loadMedal({"55123", "12534", "23412", "34123", "41235"});
    frames(2);
    script({2});  // the flight's prize draw: nothing
    // The refill of the three cleared cells of row 1: red, blue, green.
    script_colours({1, 2, 3}, {1, 2, 3, 4, 5});
    tap_cell(3);
    EXPECT_EQ(b->choisNum1, 3);
    tap_cell(8);
    EXPECT_EQ(b->choisNum2, 8);
    ASSERT_TRUE(step_until(2, [&] { return b->ScriptOnline; })) << "the swap's line starts a chain";
    EXPECT_FALSE(coach().speaking()) << "a chain runs: the player is at work";
    settle();
    ASSERT_EQ(on_board(5), 1) << "the swap cleared three purple";
    seconds(2);
    EXPECT_TRUE(coach().speaking());
    EXPECT_TRUE(has(words(), "Only 1 purple")) << words();
    EXPECT_TRUE(has(words(), "make no line")) << words();
    shot("coach_rare_colour.png");
    // The player works on: the board changes under the words, and they stay; the purple
    // count rose, and the line says why.
    board_from_rows({"15123", "12534", "23412", "34123", "41235"});
    frames(2);
    EXPECT_TRUE(coach().speaking()) << "said once, the advice stays while the player works";
    EXPECT_TRUE(has(words(), "Swap the last 3 purple into one")) << words();
    EXPECT_TRUE(has(words(), "(the refill brought more)")) << words();
}

TEST_F(WindowCoach, AReachWithThreeColoursNamesTheColourWhoseLastSpheresStartTheFever) {
    // A checkerboard of red and blue with four green spheres: green is the one to clear.
    loadMedal({"12123", "21212", "32121", "21232", "12321"});
    set_pool({1, 2, 3});
    seconds(1.2);
    EXPECT_TRUE(has(words(), "Clear green often")) << "three colours before the chance: " << words();
    EXPECT_TRUE(has(words(), "reach prize")) << "how the chance comes: " << words();
    shot("coach_three_colours.png");
    set_items(0, 0, 1);
    frames(2);
    EXPECT_TRUE(has(words(), "tap the flame")) << "a fever item held at three colours: " << words();
    set_items(0, 0, 0);
    field->ReachStart();  // what the reach prize does when it falls over the front edge
    ASSERT_TRUE(CoinMain::REACHS);
    frames(2);  // the chance's countdown runs: said at once
    EXPECT_TRUE(has(words(), "CHANCE! Swap the 4 green into")) << words();
    EXPECT_TRUE(has(words(), "FEVER")) << words();
    shot("coach_chance.png");
}

TEST_F(WindowCoach, ZombieModeCountsTheZombiesLeftAndTheFeverNeedsNoWords) {
    store.set("Coins", 50);
    loadMedal();
    set_pool({1, 2, 3, 4});
    frames(2);
    boardtest::BoardState().zombie_request().apply(
        *b);  // the zombie piece's request: the colour joins the pool at the next settle
    tap_cell(1);
    tap_cell(2);  // a swap that makes no line, then the settle
    seconds(1);
    settle();
    ASSERT_TRUE(b->ZONMI_MODE);
    const int zombies = on_board(6);
    ASSERT_GT(zombies, 0);
    seconds(2);
    EXPECT_TRUE(has(words(), "Zombies: " + std::to_string(zombies) + " left")) << words();
    EXPECT_TRUE(has(words(), "end zombie mode")) << words();
    // Every zombie sphere carries its ring while the mode lasts.
    for (int c = 1; c <= board_rules::kCells; ++c)
        EXPECT_EQ(find_object("ZombieRing" + std::to_string(c)).active_self(),
                  b->sufiaColor[static_cast<std::size_t>(c)] == 6)
            << "cell " << c;
    shot("coach_zombies.png");

    CoinMain::FEVERS = true;
    seconds(2);
    EXPECT_FALSE(coach().speaking()) << words();
}

TEST_F(WindowCoach, APlayerWhoReachedFeversGetsLongerToLookAndTheSwitchSilencesIt) {
    store.set("coach_fevers", 3);                              // three fevers through a chance, no item
    loadMedal({"55123", "12534", "23412", "34123", "41235"});  // four yellow, four purple
    seconds(3);
    EXPECT_FALSE(coach().speaking()) << "after the first plays a still board gets longer to itself";
    seconds(7);
    EXPECT_TRUE(coach().speaking());
    EXPECT_TRUE(has(words(), "last 4 yellow")) << "the first of the rarest in pool order: " << words();

    // The exit window's switch: off for this play and the next.
    b->ExitWindowOn();
    frames(1);
    SDL_Delay(UiPointer::kSettleMs + 20);  // a press acts on a window only once it has been in sight
    frames(1);
    const Vec2 at{360, 406};  // the switch, inside the exit window under its answers
    push_mouse(SDL_MOUSEMOTION, at);
    push_mouse(SDL_MOUSEBUTTONDOWN, at);
    push_mouse(SDL_MOUSEBUTTONUP, at);
    frames(2);
    EXPECT_EQ(find_object("CoachSwitch").get<UiText>()->text, "Hints: off");
    b->ExitWindowOff();
    seconds(3);
    EXPECT_FALSE(coach().speaking());
    EXPECT_EQ(store.get("coach_off", 0), 1);
}

TEST_F(WindowCoach, AFeverThatEndsIsCountedAndItsHaulSaid) {
    loadMedal({"55123", "12534", "23412", "34123", "41235"});
    find_object("MoveHint").get<Coach>()->haul_seconds = 2;
    seconds(4);
    CoinMain::FEVERS = true;  // reached by the board, no fever item spent
    for (int s = 0; s < 4; ++s) {
        field->CoinScore += 5;
        seconds(1);
    }
    EXPECT_FALSE(coach().speaking()) << "a fever needs no words: " << words();
    CoinMain::FEVERS = false;
    frames(2);
    EXPECT_EQ(store.get("coach_fevers", 0), 1) << "a fever through the chance counts toward the coach's fading";
    ASSERT_TRUE(coach().last_haul());
    EXPECT_GE(coach().last_haul()->earned, 15);
    EXPECT_TRUE(has(words(), "FEVER paid " + std::to_string(coach().last_haul()->earned) + " coins")) << words();
    EXPECT_TRUE(has(words(), " s before it")) << words();
    shot("coach_fever_haul.png");
    seconds(2.5);
    EXPECT_FALSE(has(words(), "FEVER paid")) << "the haul stays its time: " << words();
}

TEST_F(WindowCoach, ThePoolViewCountsEachColourInPlayAndMarksTheRarest) {
    loadMedal({"12123", "21212", "32121", "21232", "12321"});
    set_pool({1, 2, 3});
    frames(2);
    const int want[] = {9, 12, 4};
    for (int i = 0; i < 3; ++i) {
        Object count = find_object("PoolCount" + std::to_string(i + 1));
        ASSERT_TRUE(count.active_self());
        EXPECT_EQ(count.get<UiText>()->text, std::to_string(want[i])) << "place " << i + 1;
    }
    EXPECT_FALSE(find_object("PoolCount4").active_self()) << "only the colours in play";
    Object mark = find_object("PoolRare");
    ASSERT_TRUE(mark.active_self());
    EXPECT_NEAR(mark.position().x, find_object("PoolBall3").position().x, 0.01f) << "green is closest to leaving";
}

}  // namespace
}  // namespace sufia
