// The field's events on the stage scene's own animations: the fever event from camera cut to
// clearing, the coin spurt's length, stray end codes, the slide, and reach's chance time.

#include <set>

#include "field/ChanceTime.h"
#include "field_fixture.h"
#include "tests/support/BoardState.h"

namespace sufia::fieldtest {
namespace {

using FieldEvents = FieldTest;

std::vector<Spawn> at(const std::vector<Spawn>& spawns, Vec3 p) {
    std::vector<Spawn> out;
    for (const Spawn& s : spawns)
        if (same_place(s.position, p)) out.push_back(s);
    return out;
}

TEST_F(FieldEvents, FeverEventRunsFromTheCameraCutToTheClearingWithoutTheTopPayoutPoint) {
    build();
    main->SfiaMain = Object{};  // the board's refill is played in the stage test
    main->CoinPay = 2000;       // the payout runs all through the event
    engine.advance(0.5);

    // What the board's fever start does before handing over to the field.
    CoinMain::FEVERS = CoinMain::FEVER_EVENT = true;
    const std::int64_t t0 = engine.now_us();
    main->FEVERStart();
    EXPECT_TRUE(main->CoinTopStop);
    EXPECT_TRUE(f.eventCam.active_self());
    EXPECT_FALSE(f.stageCam.active_self());
    EXPECT_EQ(triggers(f.eventObj), std::vector<std::string>{"Starts"});
    EXPECT_EQ(main->CoinUps, 100);

    run_until(
        10, [] { return !CoinMain::FEVER_EVENT; }, "end code 1");
    const std::int64_t t1 = engine.now_us();
    EXPECT_TRUE(f.stageCam.active_self());
    EXPECT_FALSE(f.eventCam.active_self());
    EXPECT_EQ(triggers(f.takarabako), std::vector<std::string>{"Open"});

    run_until(
        5, [&] { return f.SUBERIDAI.active_self(); }, "end code 2");
    const std::int64_t t2 = engine.now_us();
    run_until(
        20, [&] { return triggers(f.takarabako).size() == 2; }, "Close");
    const std::int64_t closed = engine.now_us();
    EXPECT_EQ(triggers(f.takarabako).back(), "Close");

    // The spurt: 100 batches of one coin per treasure point, 0.1 s apart, the first at once.
    std::vector<Spawn> spurt;
    for (Object p : {f.takaraPoint1, f.takaraPoint2, f.takaraPoint3})
        for (const Spawn& s : at(log.named("Coin"), p.position())) spurt.push_back(s);
    EXPECT_EQ(spurt.size(), 300u);
    std::set<std::int64_t> batches;
    for (const Spawn& s : spurt) batches.insert(s.time_us);
    ASSERT_EQ(batches.size(), 100u);
    EXPECT_EQ(*batches.begin(), t2);
    EXPECT_EQ(*batches.rbegin() - *batches.begin(), 99 * 100'000);
    EXPECT_EQ(closed - *batches.rbegin(), 100'000 + 2'000'000) << "Close 2 s after the last wait";
    EXPECT_EQ(main->CoinUps, 0);

    run_until(
        5, [&] { return f.clearCube.active_self(); }, "end code 3");
    const std::int64_t t3 = engine.now_us();
    EXPECT_FALSE(f.SUBERIDAI.active_self());
    EXPECT_TRUE(main->CoinTopStop);
    run_until(
        2, [&] { return !f.clearCube.active_self(); }, "clear over");
    const std::int64_t t4 = engine.now_us();
    EXPECT_EQ(t4 - t3, 1'000'000);
    EXPECT_EQ(triggers(f.eventObj).back(), "Returns");
    EXPECT_FALSE(main->CoinTopStop);
    EXPECT_TRUE(CoinMain::FEVERS) << "the fever goes on on the board";

    // The payout went on with its two lower points only, and takes the top one back after.
    std::vector<Spawn> top = at(log.named("Coin"), f.bronPoint.position());
    std::vector<Spawn> lower = at(log.named("Coin"), f.bronPoint1.position());
    for (const Spawn& s : top) EXPECT_FALSE(s.time_us > t0 && s.time_us <= t4) << s.time_us;
    EXPECT_GT(std::count_if(lower.begin(), lower.end(), [&](const Spawn& s) { return s.time_us > t0 && s.time_us < t4; }),
              50);
    engine.advance(0.3);
    EXPECT_FALSE(at(log.named("Coin"), f.bronPoint.position()).back().time_us <= t4);

    // The box's opening also brought the bonus chest: its prize at 2.0 s, the chest gone by 4.2 s.
    std::vector<Spawn> bonus = log.named("Prize7");
    ASSERT_EQ(bonus.size(), 1u);
    EXPECT_EQ(bonus[0].time_us - t1, 2'000'000);
    EXPECT_TRUE(same_place(bonus[0].position, f.chestPoint.position()));
    EXPECT_FALSE(find_object("TreasureChest"));
}

TEST_F(FieldEvents, SpurtLengthFollowsCoinUpsAndAFeverStartMidwayRefillsIt) {
    struct Case {
        int coin_ups;
        int restart_after;  // batches after which FEVERStart runs again; 0: never
        std::size_t batches;
    };
    // Restarted while batch 50 waits: that run is the first of the hundred that follow.
    for (Case c : {Case{0, 0, 1}, Case{-3, 0, 1}, Case{5, 0, 5}, Case{100, 50, 149}}) {
        SCOPED_TRACE(c.coin_ups);
        engine.world().clear();
        build();
        main->SfiaMain = Object{};
        f.eventObj.get<Animator>()->on_clock = false;  // no end code 1 to open the box again
        main->CoinUps = c.coin_ups;
        main->MoveReturn(2);
        if (c.restart_after) {
            engine.advance(0.1 * c.restart_after - 0.05);
            main->FEVERStart();
            EXPECT_EQ(triggers(f.eventObj), std::vector<std::string>{"Starts"});
        }
        run_until(
            40, [&] { return !triggers(f.takarabako).empty() && triggers(f.takarabako).back() == "Close"; }, "Close");
        std::set<std::int64_t> times;
        std::size_t coins = 0;
        for (const Spawn& s : log.named("Coin"))
            if (same_place(s.position, f.takaraPoint2.position())) times.insert(s.time_us), ++coins;
        EXPECT_EQ(times.size(), c.batches);
        EXPECT_EQ(coins, c.batches);
    }
}

TEST_F(FieldEvents, UnknownEndCodesChangeNothing) {
    build();
    for (int code : {0, 4, 7, -1}) {
        main->MoveReturn(code);
        engine.advance(3.0);
        EXPECT_TRUE(f.stageCam.active_self());
        EXPECT_FALSE(f.eventCam.active_self() || f.SUBERIDAI.active_self() || f.clearCube.active_self());
        EXPECT_TRUE(triggers(f.takarabako).empty() && triggers(f.eventObj).empty());
        EXPECT_TRUE(log.spawns.empty());
    }
}

TEST_F(FieldEvents, SlideReplacesWhateverIsOwedWith100WhenItEnds) {
    build();
    main->CoinPay = 250;
    engine.advance(0.1);  // between two payout ticks, so the slide's end meets none
    main->suberiEventS();
    EXPECT_TRUE(f.suberidai.active_self());
    const std::int64_t start = engine.now_us();
    run_until(
        6, [&] { return !f.suberidai.active_self(); }, "slide ends");
    EXPECT_EQ(engine.now_us() - start, 5'000'000);
    EXPECT_EQ(main->CoinPay, 100);

    // Two slides 2 s apart: hidden with the first one's end, the owed amount set twice.
    main->CoinPay = 3;
    engine.advance(2.0);
    main->suberiEventS();
    engine.advance(2.0);
    main->suberiEventS();
    run_until(
        4, [&] { return !f.suberidai.active_self(); }, "first slide ends");
    EXPECT_EQ(main->CoinPay, 100);
    main->CoinPay = 1;  // paid out well before the second slide ends
    run_until(
        2, [&] { return main->CoinPay == 100; }, "second slide sets it again");
    EXPECT_FALSE(f.suberidai.active_self());
}

TEST_F(FieldEvents, ChanceTimeLeftAloneEndsReachAfter30TicksWithMusicByThePool) {
    struct Case {
        int colours, music;
    };
    for (Case c : {Case{3, 2}, Case{4, 1}, Case{5, 1}, Case{2, 1}}) {
        SCOPED_TRACE(c.colours);
        engine.world().clear();
        build();
        boardtest::BoardState().pool_size(c.colours).apply(*board);
        engine.clear_sound_log();
        main->ReachStart();
        const std::int64_t start = engine.now_us();
        std::vector<int> seen{shown(f.chancePanel)};
        run_until(
            31,
            [&] {
                if (shown(f.chancePanel) != seen.back()) seen.push_back(shown(f.chancePanel));
                return !f.chancePanel.active_self();
            },
            "chance time over");
        EXPECT_EQ(engine.now_us() - start, 30'000'000);
        EXPECT_EQ(seen.size(), 31u);
        EXPECT_EQ(seen.front(), 30);
        EXPECT_EQ(seen.back(), 0);
        EXPECT_EQ(engine.count_sound(f.chancePanel.get<ChanceTime>()->SE1), 30u);
        EXPECT_FALSE(CoinMain::REACHS || CoinMain::FEVERS);
        for (int i = 1; i <= 4; ++i) EXPECT_EQ(f.bgm[i].active_self(), i == c.music) << i;
    }
}

TEST_F(FieldEvents, ChanceTimeCutFromOutsideKeepsReachAndStartsOverOnTheNextShowing) {
    build();
    main->ReachStart();
    engine.advance(12.0);
    f.chancePanel.set_active(false);
    auto* chance = f.chancePanel.get<ChanceTime>();
    EXPECT_EQ(chance->TImes, 18);
    engine.advance(30.0);
    EXPECT_EQ(chance->TImes, 18);
    EXPECT_TRUE(CoinMain::REACHS);
    f.chancePanel.set_active(true);
    EXPECT_EQ(chance->TImes, 30);
    EXPECT_EQ(shown(f.chancePanel), 30);
    engine.advance(1.0);
    EXPECT_EQ(shown(f.chancePanel), 29);
}

}  // namespace
}  // namespace sufia::fieldtest
