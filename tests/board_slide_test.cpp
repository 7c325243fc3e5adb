// The free moves: row slides by drag on a row strip, the half-second lock, and the rotation
// of the ring around the centre.

#include <gtest/gtest.h>

#include "scenes/Stage.h"
#include "scenes/StripFollow.h"
#include "tests/support/StageFixture.h"

namespace sufia::boardtest {
namespace {

// Plays the board's free moves as a player would and checks colours, lock and animation
// separately. press and release only place the pointer and call the strip's handler; neither runs
// a frame. The new colours can therefore be read straight after a release, while the lock, the
// arriving spheres and the line check need engine.advance. The direction comes from comparing the
// release x with the last recorded press x, so a press that the lock swallowed leaves the older
// one in force.
struct SlideTest : StageFixture {
    void press(int row, float x) {
        engine.pointer().position = {x, 300};
        find_object("RowStrip" + std::to_string(row)).get<PointerArea>()->on_down();
    }
    void release(int row, float x) {
        engine.pointer().position = {x, 300};
        find_object("RowStrip" + std::to_string(row)).get<PointerArea>()->on_up();
    }
};

TEST_F(SlideTest, DragDirection) {
    struct Case {
        float pressX, releaseX;
        const char* row1;  // after the release
    };
    const Case cases[] = {
        {300, 300, "51234"},  // a tap slides right
        {300, 301, "51234"},
        {300, 299, "23451"},  // any distance to the left slides left
        {0, 100, "12345"},    // a press at 0 is no press
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(::testing::Message() << c.pressX << " -> " << c.releaseX);
        // A fresh stage for each case puts row 1 back to 12345 and leaves no lock from the case
        // before.
        loadMedal();
        press(1, c.pressX);
        release(1, c.releaseX);
        EXPECT_EQ(rows()[0], c.row1);
        const bool moved = std::string(c.row1) != "12345";
        EXPECT_EQ(b->botLock, moved);
        if (moved) {
            EXPECT_FALSE(sphere(1).active()) << "the row's spheres arrive by animation";
            // Spheres enter from the side opposite to the travel: a slide to the left brings them
            // in from the right. A tap has equal x values, so it counts as a right slide and
            // expects FromLeft.
            const char* from = c.releaseX < c.pressX ? "FromRight" : "FromLeft";
            for (int cell = 1; cell <= 5; ++cell)
                EXPECT_EQ(log.times_shown(from + std::to_string(cell)), 1u) << "all five animate";
        }
        engine.advance(0.5);
        EXPECT_FALSE(b->botLock) << "the lock lasts half a second";
        engine.advance(0.3);
        EXPECT_TRUE(sphere(1).active());
    }
}

// While held, the strip follows the pointer within its reach either way; it comes back to rest
// on release, and the row slides then, as before.
TEST_F(SlideTest, TheStripFollowsTheHeldPointerAndTheRowSlidesOnRelease) {
    loadMedal();
    const Object strip = find_object("RowStrip1");
    const StripFollow* follow = strip.get<StripFollow>();
    ASSERT_NE(follow, nullptr);
    engine.pointer().held = true;
    press(1, 500);
    struct Step {
        float x, offset;
    };
    // Offsets are measured from the press at 500: 530 gives +30, while 700 would give +200 and 100
    // would give -400, so both stop at the reach.
    for (const Step& s : {Step{530, 30}, Step{700, follow->reach}, Step{470, -30}, Step{100, -follow->reach}}) {
        engine.pointer().position = {s.x, 300};
        engine.advance(0.05);
        EXPECT_FLOAT_EQ(strip.local_position().x, s.offset) << "pointer at " << s.x;
    }
    EXPECT_EQ(rows()[0], "12345") << "nothing slides while held";
    engine.pointer().held = false;
    // No frame runs between this and the next check, so the release handler itself must bring the
    // strip back to rest.
    release(1, 100);
    EXPECT_EQ(strip.local_position().x, 0.f);
    engine.advance(0.5);
    EXPECT_EQ(rows()[0], "23451") << "slid left on release";

    // A press that ends away from the strip (the pointer left the window) also lets go.
    engine.pointer().held = true;
    press(2, 500);
    engine.pointer().position = {560, 300};
    engine.advance(0.05);
    EXPECT_NE(find_object("RowStrip2").local_position().x, 0.f);
    // on_up is never called for row 2; dropping the held flag must be enough for the strip to
    // return on a following frame.
    engine.pointer().held = false;
    engine.advance(0.05);
    EXPECT_EQ(find_object("RowStrip2").local_position().x, 0.f);
}

TEST_F(SlideTest, TheLockWindowIgnoresReleasesAndPresses) {
    loadMedal();
    press(2, 300);
    release(2, 300);  // right: "34512" -> "23451"
    ASSERT_EQ(rows()[1], "23451");
    engine.advance(0.2);
    press(2, 600);    // not recorded
    release(2, 100);  // ignored
    EXPECT_EQ(rows()[1], "23451");
    // Together with the 0.2 s above this makes 0.6 s, past the half-second lock.
    engine.advance(0.4);
    ASSERT_FALSE(b->botLock);
    // 400 lies between the two presses, which tells them apart: against 300 it is a right slide
    // giving 12345, against 600 it would be a left slide giving 34512.
    release(2, 400);  // compared with the press at 300: right again
    EXPECT_EQ(rows()[1], "12345");
}

TEST_F(SlideTest, ABusyBoardRefusesTheSlideButTakesTheLock) {
    loadMedal();
    put(BoardState().busy());
    press(3, 300);
    release(3, 300);
    EXPECT_TRUE(b->botLock);
    EXPECT_EQ(rows(), kNoLines);
    engine.advance(1.0);
    // A check on a board without lines would have cleared ScriptOnline, so the flag still being
    // set shows that none ran.
    EXPECT_TRUE(b->ScriptOnline) << "no check followed";
    EXPECT_FALSE(b->botLock);
}

TEST_F(SlideTest, LeftThenRightRestoresAndEmptyCellsTravel) {
    loadMedal();
    put(BoardState().time_up());  // time-up does not stop slides
    // The hole is cell 8. Sliding row 2 left moves it to cell 7 and the 1 behind it to cell 8,
    // which is why those two spheres are checked.
    board_from_rows({"12345", "34012", "51234", "23451", "45123"});
    press(2, 300);
    release(2, 200);
    EXPECT_EQ(rows()[1], "40123");
    engine.advance(0.6);
    EXPECT_FALSE(sphere(7).active()) << "the hole's sphere stays hidden";
    EXPECT_TRUE(sphere(8).active());
    press(2, 300);
    release(2, 300);
    EXPECT_EQ(rows()[1], "34012");
    engine.advance(0.6);
    EXPECT_EQ(rows(), (Rows{"12345", "34012", "51234", "23451", "45123"}));
    // Cells count from 1, so a shift that runs one place too far at the row's end would show up in
    // element 0.
    EXPECT_EQ(b->sufiaColor[0], 0);
}

TEST_F(SlideTest, ASlideThatMakesALineClearsItHalfASecondLater) {
    loadMedal();
    board_from_rows({"11211", "34512", "51234", "23451", "45123"});
    press(1, 300);
    release(1, 300);  // "11121"
    // 0.45 s and then 0.55 s after the release bracket the check at half a second. Bursts come 0.1
    // s apart, so only the first of the three has been shown by then.
    engine.advance(0.45);
    EXPECT_FALSE(b->ScriptOnline);
    engine.advance(0.1);
    EXPECT_TRUE(b->ScriptOnline);
    EXPECT_EQ(log.shown("Burst").size(), 1u);
}

TEST_F(SlideTest, TheRotationTurnsTheRingOneStepClockwise) {
    loadMedal();
    // Ring cells 7, 8, 9, 14, 19, 18, 17, 12 hold 1..7 and an empty cell.
    board_from_rows({"00000", "01230", "00040", "07650", "00000"});
    // Each colour moves to the next cell in the order listed above: the 1 goes from 7 to 8, the 3
    // from 9 to 14, and the empty cell from 12 to 7.
    b->kaitenSufia();
    EXPECT_EQ(rows(), (Rows{"00000", "00120", "07030", "06540", "00000"}));
    struct Arrival {
        int cell;
        const char* from;
    };
    // Each direction points to the cell the colour came from: 12 is filled from 17 below it, 9
    // from 8 on its left. Cell 7 is listed too, although what arrives there is the empty cell.
    const Arrival arrivals[] = {{12, "FromBelow"}, {17, "FromRight"}, {18, "FromRight"}, {19, "FromAbove"},
                                {14, "FromAbove"}, {9, "FromLeft"},   {8, "FromLeft"},   {7, "FromBelow"}};
    for (const Arrival& a : arrivals)
        EXPECT_EQ(log.times_shown(a.from + std::to_string(a.cell)), 1u) << a.cell << " " << a.from;
    EXPECT_EQ(log.shown("From").size(), 8u) << "the centre and the outer cells stay";

    b->kaitenSufia();
    EXPECT_EQ(rows()[1], "00120") << "locked for half a second";
    // The refused call does not count, so turns 2 to 8 add seven steps to the first one. The wait
    // before each turn lets the previous lock run out.
    for (int turn = 2; turn <= 8; ++turn) {
        engine.advance(0.5);
        b->kaitenSufia();
    }
    EXPECT_EQ(rows(), (Rows{"00000", "01230", "00040", "07650", "00000"})) << "eight steps go round";
    put(BoardState().busy());
    engine.advance(0.5);
    b->kaitenSufia();
    EXPECT_EQ(rows()[1], "01230") << "refused while a chain runs";
}

TEST_F(SlideTest, MovesOfTheTimeStageWaitForTheCountdown) {
    loadTime();
    // With coins in the bank, the swap below cannot be refused for its price; only the countdown
    // is left to stop it.
    field->CoinScore = 100;
    press(1, 300);
    release(1, 300);
    b->kaitenSufia();
    b->SfiaChoisBot(1);
    EXPECT_EQ(rows(), kNoLines);
    EXPECT_EQ(b->choisNum1, 0);
}

}  // namespace
}  // namespace sufia::boardtest
