// The flight of a sequence's score to the flower display, and the flowers.

#include <gtest/gtest.h>

#include <set>

#include "board/Flower.h"
#include "board/MovSufia.h"
#include "board/test.h"
#include "tests/support/StageFixture.h"

namespace sufia::boardtest {
namespace {

// Puts flights in the air without a clear sequence before them. The four icons share one flower
// display, so slot 1's TG is enough to find the flowers and the target.
struct FlightTest : StageFixture {
    // Marks the slot as taken, shows its icon and gives it a score and a start. OnStartMov comes
    // last so that the flight begins with these values in place.
    MovSufia& launch(int slot, Vec3 from, int score) {
        const Object icon = b->sufiaMov[static_cast<std::size_t>(slot)];
        put(BoardState().flight_in_air(slot, true));
        icon.set_active(true);
        MovSufia& m = *icon.get<MovSufia>();
        m.score = score;
        icon.set_position(from);
        m.OnStartMov();
        return m;
    }
    Flower& flower() { return *b->sufiaMov[1].get<MovSufia>()->TG.get<Flower>(); }
    Vec3 target() { return b->sufiaMov[1].get<MovSufia>()->TG.local_position(); }
};

TEST_F(FlightTest, AFlightTakesAboutASecondWhateverTheDistance) {
    loadMedal();
    const Vec3 t = target();
    struct Case {
        const char* what;
        Vec3 from;
        int minFrames, maxFrames;
    };
    const Case cases[] = {
        {"diagonal", {600, 60, 0}, 60, 62},
        {"straight up", {t.x, 100, 0}, 60, 62},
        {"from the target itself: pays on the second frame", t, 2, 2},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        field->CoinPay = 0;
        field->payMode = true;  // keep the payout from taking what arrives
        MovSufia& m = launch(1, c.from, 7);
        int frames = 0;
        // The arrival lowers the slot's flag and so ends the loop; the limit of 200 frames keeps a
        // flight that doesn't arrive from hanging the test.
        while (b->sufiaMoves[1] && frames < 200) {
            engine.step_frame();
            ++frames;
            if (c.from.x == t.x) {
                EXPECT_FLOAT_EQ(m.object().local_position().x, t.x) << "flies vertically";
            }
        }
        EXPECT_GE(frames, c.minFrames);
        EXPECT_LE(frames, c.maxFrames);
        EXPECT_EQ(field->CoinPay, 7);
        EXPECT_FALSE(m.object().active());
        // Movement goes in whole frame steps, so a flight may end up to 8 units off the target's
        // height; one that starts at that height has nothing to cover and must stay there.
        EXPECT_NEAR(m.object().local_position().y, t.y, c.from.y == t.y ? 0.01 : 8.0);
        engine.advance(1.5);  // the flower's pop-up ends
    }
}

TEST_F(FlightTest, EachArrivalFreesItsOwnSlotAndAFifthFlowerIsNotShown) {
    loadMedal();
    field->payMode = true;
    // Each score is ten times its slot, so 30 + 10 + 40 + 20 = 100 shows that no flight was lost,
    // slot 2's included although its flag is lowered early.
    for (int slot : {3, 1, 4, 2}) launch(slot, {300, 100, 0}, slot * 10);
    put(BoardState().flight_in_air(2, false));  // as if slot 2 had landed: slot 2's icon still flies
    engine.advance(1.1);
    for (int k = 1; k <= 4; ++k) EXPECT_FALSE(b->sufiaMoves[k]);
    EXPECT_EQ(field->CoinPay, 100);
    for (int k = 1; k <= 4; ++k) EXPECT_TRUE(flower().ObjOn[k]);
    // A fifth arrival while the four flowers still show: it pays, no flower.
    launch(1, target(), 0);
    // A flight launched on its target pays on its second frame, so two steps are enough for this
    // one to land.
    engine.step_frame();
    engine.step_frame();
    EXPECT_EQ(field->CoinPay, 100) << "a flight of 0 pays 0";
    engine.advance(0.6);
    std::set<int> scores;
    for (int k = 1; k <= 4; ++k) scores.insert(shown(flower().FlowerScore[k]));
    // Compared as a set, since it doesn't matter which flower shows which score. Had the fifth
    // arrival taken over a flower, its 0 would be among them.
    EXPECT_EQ(scores, (std::set<int>{10, 20, 30, 40}));
    engine.advance(1.0);
    for (int k = 1; k <= 4; ++k) {
        EXPECT_FALSE(flower().ObjOn[k]) << "the pop-up's end frees flower " << k;
        EXPECT_FALSE(flower().FlowerObj[k].active());
    }
    launch(1, target(), 0);
    engine.advance(0.6);
    EXPECT_TRUE(flower().ObjOn[1]);
    EXPECT_EQ(shown(flower().FlowerScore[1]), 0) << "a zero is shown too";
}

TEST(UiMover, SlidesFromItsStartTowardsTheTargetAndStopsEachAxisThere) {
    Engine engine;
    Object a, mover, target;
    engine.build([&] {
        a = create_object("From");
        a.set_local_position({100, 500, 0});
        mover = create_object("Mover");
        target = create_object("To");
        target.set_local_position({400, 200, 0});
        test& t = mover.add<test>();
        t.gui1 = a;
        t.gui2 = mover;
        t.TG = target;
    });
    engine.step_frame();
    EXPECT_EQ(mover.get<test>()->speeds, 1800);
    engine.advance(0.1);  // seven frames of 30 units on each axis
    // 1800 units a second at 60 frames a second is 30 a frame: 100 + 7 x 30 = 310 and 500 - 7 x 30
    // = 290, counted from gui1's position.
    EXPECT_NEAR(mover.local_position().x, 310, 0.1);
    EXPECT_NEAR(mover.local_position().y, 290, 0.1);
    engine.advance(0.5);
    // Ten steps cover the 300 units. An axis stops once it is past its target, so it may end one
    // step of 30 beyond it; 31 leaves room for rounding.
    EXPECT_NEAR(mover.local_position().x, 400, 31);
    EXPECT_NEAR(mover.local_position().y, 200, 31);
    const Vec3 stopped = mover.local_position();
    engine.advance(0.5);
    EXPECT_EQ(mover.local_position(), stopped) << "passed axes stop";
}

}  // namespace
}  // namespace sufia::boardtest
