// The digit display: which places show which digit, and the 0.5 s roll.

#include <gtest/gtest.h>

#include <set>

#include "engine/Engine.h"
#include "frontend/SUJI_APP.h"

namespace sufia {
namespace {

struct DigitsTest : ::testing::Test {
    Engine engine;
    // Points into the engine's component, so it is valid only for the display built last: each
    // call to make replaces it.
    SUJI_APP* d = nullptr;
    // Index 0 holds an empty handle, so places[i] is place i, counting from 1 for the lowest
    // digit.
    std::vector<Object> places;

    // The number of places the display is told about and the number of objects built are separate,
    // so a test can give Counts = 0 while two place objects exist.
    void make(int counts, int place_objects) {
        engine.build([&] {
            Object o = create_object("display");
            d = &o.add<SUJI_APP>();
            d->Counts = counts;
            places.assign(1, Object{});
            for (int i = 1; i <= place_objects; ++i) {
                places.push_back(create_object("place" + std::to_string(i), o));
                places.back().add<UiImage>();
            }
            // Assigned only after the loop, so the display receives the full list with its empty
            // entry 0.
            d->SUJI = places;
            Texture* digits[] = {&d->guiTime0, &d->guiTime1, &d->guiTime2, &d->guiTime3, &d->guiTime4,
                                 &d->guiTime5, &d->guiTime6, &d->guiTime7, &d->guiTime8, &d->guiTime9};
            for (int k = 0; k < 10; ++k) *digits[k] = texture("digit_" + std::to_string(k));
            for (int k = 0; k < 10; ++k) d->PV.push_back(texture("roll_" + std::to_string(k)));
        });
    }
    // What place i shows: "-" hidden, else the texture's name.
    std::string shown(int i) {
        // A hidden place can still hold an old texture, so activity is checked before the picture.
        if (!places[i].active()) return "-";
        return texture_name(places[i].get<UiImage>()->texture);
    }
};

TEST_F(DigitsTest, PlacesShowLowestDigitsAndHideTheRest) {
    struct Case {
        int counts;
        int value;
        std::vector<std::string> want;
    };
    // Zero still shows one digit, a zero inside a number is kept (305 gives 5, 0, 3, then a hidden
    // place), and digits beyond the last place are dropped (345 in two places gives 5, 4).
    const Case cases[] = {
        {4, 0, {"digit_0", "-", "-", "-"}},
        {4, 305, {"digit_5", "digit_0", "digit_3", "-"}},
        {2, 345, {"digit_5", "digit_4"}},
        {4, 9999, {"digit_9", "digit_9", "digit_9", "digit_9"}},
    };
    for (const Case& c : cases) {
        places.clear();
        make(c.counts, c.counts);
        d->SujiSTS(c.value);
        for (int i = 1; i <= c.counts; ++i) EXPECT_EQ(shown(i), c.want[i - 1]) << c.value << " place " << i;
    }
}

TEST_F(DigitsTest, NoPlacesMeansNoChange) {
    make(0, 2);
    // One place starts hidden and the other visible, so a wrong show and a wrong hide would both
    // be noticed.
    places[1].set_active(false);
    d->SujiSTS(42);
    EXPECT_FALSE(places[1].active());
    EXPECT_TRUE(places[2].active());
    EXPECT_FALSE(places[2].get<UiImage>()->texture);
}

TEST_F(DigitsTest, SpriteOutsideZeroToNineClearsTheImage) {
    make(1, 1);
    d->setSprite(places[1], 7);
    EXPECT_EQ(shown(1), "digit_7");
    d->setSprite(places[1], 10);
    EXPECT_FALSE(places[1].get<UiImage>()->texture);
    EXPECT_FALSE(d->getTexture2D(-1));
}

TEST_F(DigitsTest, RollShowsRandomPicturesForHalfASecondThenTheNumber) {
    make(4, 4);
    d->SujiSTS(1);  // places 2..4 hidden before the roll
    d->OnPlays(42);
    EXPECT_TRUE(d->Moves);
    std::set<std::string> seen;
    // The predicate returns false so that all 29 frames run. They take about 0.483 s, just short
    // of the roll's end.
    engine.step_until(29, [&] {
        for (int i = 1; i <= 4; ++i) seen.insert(texture_name(places[i].get<UiImage>()->texture));
        return false;
    });
    EXPECT_TRUE(d->Moves);
    EXPECT_FALSE(places[2].active());  // the roll changes pictures only
    // The roll leaves out entry 0 of PV, although make fills it.
    EXPECT_EQ(seen.count("roll_0"), 0u);
    EXPECT_GE(seen.size(), 8u);  // roll_1..roll_9 all turn up over 29 frames x 4 places
    // Brings the total to about 0.53 s, past the end of the roll.
    engine.advance(0.05);
    EXPECT_FALSE(d->Moves);
    EXPECT_EQ(shown(1), "digit_2");
    EXPECT_EQ(shown(2), "digit_4");
    EXPECT_EQ(shown(3), "-");
}

TEST_F(DigitsTest, SecondRollWithinTheFirstShowsTheLaterNumberTwice) {
    make(4, 4);
    d->OnPlays(10);
    engine.advance(0.2);
    d->OnPlays(20);
    engine.advance(0.32);  // first run ends at 0.5 s
    // The first run clears Moves at its own end, at 0.52 s here, while the second run is still
    // waiting.
    EXPECT_FALSE(d->Moves);
    EXPECT_EQ(shown(2), "digit_2");
    // Hidden by hand so that the second run's end can be seen: only showing the number again
    // brings this place back.
    places[2].set_active(false);
    engine.advance(0.2);  // the second run ends at 0.7 s and shows 20 again
    EXPECT_EQ(shown(2), "digit_2");
}

TEST_F(DigitsTest, RollDrawsNeverMoveThePlayStream) {
    make(4, 4);
    const auto before = engine.play_random().draws();
    d->OnPlays(5);
    engine.advance(0.6);
    EXPECT_EQ(engine.play_random().draws(), before);
    // Four places over about 30 frames make some 120 picture draws, hence a bound of 100.
    EXPECT_GT(engine.decoration_random().draws(), 100u);
}

}  // namespace
}  // namespace sufia
