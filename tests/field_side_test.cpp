// Side pockets (opening, countdown, extensions and their cap, closing) on the scene's pocket
// animations, and the treasure box's timed show.

#include "field/DelCoin.h"
#include "field/SideSet.h"
#include "field/TakarabakoBn.h"
#include "field_fixture.h"

namespace sufia::fieldtest {
namespace {

// Every test starts with the stage built and the pockets closed; the pointer is fetched after
// build because the pocket object does not exist before it.
struct FieldSide : FieldTest {
    SideSet* side = nullptr;
    void SetUp() override {
        FieldTest::SetUp();
        build();
        side = f.sidePockets.get<SideSet>();
    }
};

TEST_F(FieldSide, OpeningCountsDownOnTheCounterAndClosesAtZero) {
    EXPECT_FALSE(f.sideDsp.active_self());
    side->OpenStarts(20);
    // Taken before any frame is stepped, so the closing below can be measured to the microsecond.
    const std::int64_t opened = engine.now_us();
    EXPECT_TRUE(side->Opens);
    EXPECT_TRUE(f.sideDsp.active_self());
    EXPECT_EQ(shown(f.sideDsp), 20) << "the counter's first frame shows the opening's seconds";
    EXPECT_EQ(triggers(f.sidePockets), std::vector<std::string>{"Open"});
    engine.advance(1.0);
    EXPECT_EQ(shown(f.sideDsp), 19);

    // Open, a coin falling at the side counts like one over the front.
    engine.advance(0.5);
    Object coin;
    engine.build([&] {
        coin = create_object("coin");
        coin.set_tag("COIN");
    });
    // The trigger below is sent by hand and does not depend on where the walls are, so their
    // position is checked separately.
    EXPECT_LT(f.sidePockets.local_position().y, -0.1f) << "the pocket walls are down";
    engine.dispatch_trigger(find_object("PocketVolumeL"), coin);
    EXPECT_FALSE(coin);
    // One coin on top of the starting bank of 100.
    EXPECT_EQ(main->CoinScore, 101);

    run_until(
        20, [&] { return !side->Opens; }, "closed");
    EXPECT_EQ(engine.now_us() - opened, 20'000'000);
    EXPECT_EQ(side->times, 0);
    EXPECT_EQ(shown(f.sideDsp), 0);
    EXPECT_FALSE(f.sideDsp.active_self());
    EXPECT_EQ(triggers(f.sidePockets), (std::vector<std::string>{"Open", "Retuns"}));
    // The flag falls and the counter hides as soon as the time is up, but the walls still need
    // their closing animation to rise.
    engine.advance(2.6);
    EXPECT_NEAR(f.sidePockets.local_position().y, 0.f, 1e-4f) << "the pocket walls are up again";
}

TEST_F(FieldSide, ExtensionsAddUpTo60ShownAtOnceWhileAnOpeningIsNotCapped) {
    struct Case {
        int opened, after, added, times;
    };
    // The cap applies to the time left plus the extension: 60 - 10 + 20 = 70 is cut to 60, 20 - 10
    // + 20 gives 30, and 40 - 1 + 20 gives 59, just under it.
    for (Case c : {Case{60, 10, 20, 60}, Case{20, 10, 20, 30}, Case{40, 1, 20, 59}}) {
        SCOPED_TRACE(testing::Message() << c.opened << " open, +" << c.added << " after " << c.after);
        side->OpenStarts(c.opened);
        EXPECT_EQ(side->times, c.opened);
        engine.advance(c.after);
        side->OpenStarts(c.added);
        EXPECT_EQ(side->times, c.times);
        EXPECT_EQ(shown(f.sideDsp), c.times);
        // The pockets must be closed before the next case, or its opening would count as an
        // extension.
        run_until(
            61, [&] { return !side->Opens; }, "closed");
        EXPECT_EQ(triggers(f.sidePockets).back(), "Retuns");
    }
    // The pockets are closed by now, so this is a new opening and runs its full 90 s.
    side->OpenStarts(90);
    const std::int64_t opened = engine.now_us();
    run_until(
        91, [&] { return !side->Opens; }, "closed");
    EXPECT_EQ(engine.now_us() - opened, 90'000'000);
}

TEST_F(FieldSide, TreasureBoxShowsFireworksThenItsPrizeAndRemovesItself) {
    Object box, kara, buturi, mark, fireworks, first, second;
    engine.build([&] {
        fireworks = create_template("fireworks");
        first = create_template("first");
        second = create_template("second");
        mark = create_object("mark");
        mark.set_local_position({2, 1, 3});
        box = create_object("box");
        kara = create_object("kara", box);
        buturi = create_object("buturi", box);
        TakarabakoBn& t = box.add<TakarabakoBn>();
        t.takara = {first, second};
        t.takara_kara = kara;
        t.takara_buturi = buturi;
        t.hanabi = fireworks;
        // Both start hidden, so the show itself has to turn them on.
        kara.set_active(false);
        fireworks.set_active(false);
    });
    // Lets the new box have a frame before the show is started.
    engine.step_frame();
    log.spawns.clear();
    box.get<TakarabakoBn>()->takarabakoDt(mark);
    const std::int64_t t0 = engine.now_us();
    EXPECT_TRUE(kara.active_self());
    EXPECT_FALSE(buturi.active_self());

    struct Step {
        double at;
        bool kara, buturi;
        std::vector<std::string> spawned;
    };
    // The times come in pairs around each change, one just before and one at it: the swap with the
    // fireworks at 1.5 s, the prize at 2.0 s, the hiding at 3.2 s. The last stands just before the
    // box goes.
    const Step steps[] = {
        {1.48, true, false, {}},
        {1.5, false, true, {"fireworks"}},
        {1.98, false, true, {"fireworks"}},
        {2.0, false, true, {"fireworks", "first"}},
        {3.18, false, true, {"fireworks", "first"}},
        {3.2, false, false, {"fireworks", "first"}},
        {4.18, false, false, {"fireworks", "first"}},
    };
    for (const Step& s : steps) {
        // Steps to the first frame at or past the wanted time, counted from the call.
        engine.step_until(400, [&] { return engine.now_us() - t0 >= static_cast<std::int64_t>(s.at * 1e6); });
        SCOPED_TRACE(s.at);
        ASSERT_TRUE(box);
        EXPECT_EQ(kara.active_self(), s.kara);
        EXPECT_EQ(buturi.active_self(), s.buturi);
        std::vector<std::string> names;
        for (const Spawn& sp : log.spawns) {
            names.push_back(sp.name);
            EXPECT_TRUE(same_place(sp.position, mark.position()));
        }
        // The log is not cleared between steps, so each list holds everything spawned so far, and
        // a second firework or prize would fail.
        EXPECT_EQ(names, s.spawned);
    }
    EXPECT_TRUE(fireworks.active_self());
    engine.advance(0.01);
    EXPECT_FALSE(box) << "gone at 4.2 s";
    // The child goes together with its box.
    EXPECT_FALSE(kara);
}

}  // namespace
}  // namespace sufia::fieldtest
