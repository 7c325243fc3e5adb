// The headless run's counts on the real medal stage: a coin whose centre leaves the cabinet
// (beside, behind, over the front or below the tray) is lost at once and counted once, also
// when it then falls into the remover far below; one inside is not. Every violation is
// counted though only the first are listed; the summary tells where coins and owed coins came
// from, the chests, what is owed at the end and the stored items.

#include "app/sim/Stats.h"
#include "field/CoinMain.h"
#include "tests/support/StageFixture.h"

namespace sufia::boardtest {
namespace {

using HeadlessStats = StageFixture;

TEST_F(HeadlessStats, ACoinLeavingTheCabinetIsLostOnceAndOneInsideIsNot) {
    loadMedal();
    const sim::Cabinet c = sim::stage_cabinet();
    const Vec3 mid{0.5f * (c.min.x + c.max.x), 1.f, 0.5f * (c.min.z + c.max.z)};
    struct Case {
        const char* where;
        Vec3 at;
        long lost;
    };
    const Case cases[] = {
        {"over the floor", mid, 0},
        {"above the walls, over the cabinet", {mid.x, c.max.y + 3, mid.z}, 0},
        {"beside the left wall", {c.min.x - 0.05f, 1, mid.z}, 1},
        {"beside the right wall", {c.max.x + 0.05f, 1, mid.z}, 1},
        {"behind the back", {mid.x, 1, c.max.z + 0.05f}, 1},
        {"over the front", {mid.x, 1, c.min.z - 0.05f}, 1},
        {"below the tray", {mid.x, c.min.y - 0.05f, mid.z}, 1},
    };
    for (const Case& k : cases) {
        SCOPED_TRACE(k.where);
        sim::Stats stats;
        stats.attach(engine, *b, *field, c);
        Object coin = spawn(field->Coins, k.at, Quat{});
        engine.step_frame();
        stats.after_frame();
        stats.after_frame();
        EXPECT_EQ(stats.coins_lost, k.lost);
        EXPECT_EQ(stats.violation_count, k.lost);
        // Falling on into the remover below the cabinet does not count it again.
        if (k.lost) {
            coin.set_position({mid.x, -10.f, mid.z});
            engine.step_frame();
            stats.after_frame();
            EXPECT_EQ(stats.coins_lost, 1);
        }
        stats.detach();
        if (coin.alive()) destroy(coin);
        engine.step_frame();
    }
}

struct HeadlessSummary : StageFixture {
    sim::Stats stats;
    void SetUp() override {
        StageFixture::SetUp();
        loadMedal();
        stats.attach(engine, *b, *field, sim::stage_cabinet());
    }
    void TearDown() override {
        stats.detach();
        StageFixture::TearDown();
    }
    void play(double seconds) {
        for (int i = 0; i < static_cast<int>(seconds * 60); ++i) {
            engine.step_frame();
            stats.after_frame();
        }
    }
    // A prize piece of that id taken by the front volume, as the physics would hand it over.
    void into_front(int id) {
        Object piece = spawn(b->items[static_cast<std::size_t>(id)], Vec3{0, 1, 0}, Quat{});
        engine.dispatch_trigger(find_object("FrontVolume"), piece);
    }
    long owed_in() const { return stats.owed_from_chains + stats.owed_from_slides + stats.owed_from_gold; }
    long owed_out() const { return stats.coins_from_payout + stats.owed_unpaid + field->CoinPay; }
};

TEST_F(HeadlessSummary, OwedCoinsAreBookedByWhatOwedThemAndEveryOneIsPaidOrStillOwed) {
    const long pile = stats.coins_from_start;
    EXPECT_GT(pile, 100) << "the starting pile";
    field->CoinPay += 7;             // a clear sequence's chain score reaching the field
    put(BoardState().gold_runs(3));  // gold runs on the board: the gold prize owes 50
    into_front(10);
    into_front(5);  // the slide: 5 s later the amount owed is set to 100
    play(4.5);      // the 57 owed are dropped
    EXPECT_EQ(stats.owed_from_chains, 7);
    EXPECT_EQ(stats.owed_from_gold, 50);
    EXPECT_EQ(stats.owed_from_slides, 0) << "not yet";
    EXPECT_EQ(field->CoinPay, 0);
    EXPECT_EQ(stats.coins_from_payout, 57);
    field->CoinPay += 200;  // a big chain just before the slide's end cuts it to 100
    play(0.6);
    EXPECT_EQ(stats.owed_from_chains, 207);
    EXPECT_LE(stats.owed_from_slides, 100 - 200 + 3 * 3) << "a net cut";
    EXPECT_GE(stats.owed_from_slides, 100 - 200);
    EXPECT_EQ(owed_in(), owed_out());
    play(10.0);
    EXPECT_EQ(field->CoinPay, 0);
    EXPECT_EQ(stats.owed_unpaid, 0);
    EXPECT_EQ(stats.coins_from_payout, owed_in());

    // While the fever keeps the top point out of use, a tick of two coins lowers the amount by
    // 3: 10 owed drop 2 + 2 + 1 + 1 + 1 + 1 coins.
    field->CoinTopStop = true;
    const long paid = stats.coins_from_payout;
    field->CoinPay += 10;
    play(3.0);
    EXPECT_EQ(stats.coins_from_payout - paid, 8);
    EXPECT_EQ(stats.owed_unpaid, 2);
    EXPECT_EQ(stats.owed_from_chains, 217);
    EXPECT_EQ(stats.coins_from_start, pile);
    EXPECT_EQ(stats.coins_from_spurt, 0);
    EXPECT_EQ(stats.coins_spawned, pile + stats.coins_from_payout);
}

TEST_F(HeadlessSummary, TheFeversChestAndSpurtAreCountedAndTheSummaryWritesEveryFigure) {
    set_items(4, 0, 99);
    field->CoinUps = 100;  // as the fever's start sets it
    field->MoveReturn(1);  // the event scene is over: the box opens and shows its chest
    play(1.0);
    EXPECT_EQ(stats.chests, 1);
    play(12.0);  // then the spurt: 100 batches of 3
    EXPECT_EQ(stats.coins_from_spurt, 300);
    EXPECT_EQ(stats.coins_from_payout, 0);
    field->CoinPay = 2;
    play(0.1);

    nlohmann::ordered_json j;
    stats.write_summary(j);
    EXPECT_EQ(j["chests"], 1);
    EXPECT_EQ(j["coins_from_spurt"], 300);
    EXPECT_EQ(j["coins_from_start"], stats.coins_from_start);
    EXPECT_EQ(j["coins_owed_end"], 2);
    EXPECT_EQ(j["owed_from_chains"], 2);
    EXPECT_EQ(j["invariant_violation_count"], 0);
    EXPECT_EQ(j["items_end_1"], 4);
    EXPECT_EQ(j["items_end_2"], 0);
    EXPECT_EQ(j["items_end_3"], 99);
    EXPECT_TRUE(j["first_fever_seconds"].is_null()) << "the field's event alone is no fever";
    for (const char* k : {"coins_side_gaps", "coins_from_payout", "owed_from_slides", "owed_from_gold", "owed_unpaid"})
        EXPECT_TRUE(j[k].is_number()) << k;
}

TEST_F(HeadlessSummary, EachFeversHaulIsListedWithTheSameTimeBeforeIt) {
    play(20.0);
    const long banked_before = stats.coins_banked;
    CoinMain::FEVERS = true;
    field->CoinUps = 100;
    field->MoveReturn(1);
    play(16.0);  // the chest's 300 and whatever the pusher banks meanwhile
    const long banked_in = stats.coins_banked - banked_before;
    CoinMain::FEVERS = false;
    play(0.1);
    ASSERT_EQ(stats.fever_hauls.size(), 1u);
    const FeverHaul& h = stats.fever_hauls[0];
    EXPECT_NEAR(h.start_s, 20.0, 0.05);
    EXPECT_NEAR(h.seconds, 16.0, 0.05);
    EXPECT_EQ(h.earned, banked_in);
    EXPECT_EQ(h.spurt, 300);
    EXPECT_NEAR(h.before_seconds, 16.0, 1.0);
    CoinMain::FEVERS = true;  // a second fever still running when the play ends
    play(2.0);
    nlohmann::ordered_json j;
    stats.write_summary(j);
    ASSERT_EQ(j["fever_hauls"].size(), 2u);
    EXPECT_EQ(j["fever_hauls"][0]["coins_banked"], banked_in);
    EXPECT_EQ(j["fever_hauls"][0]["spurt_coins"], 300);
    EXPECT_TRUE(j["fever_hauls"][0]["baseline"].is_number());
    EXPECT_TRUE(j["fever_hauls"][0]["ended"].get<bool>());
    EXPECT_FALSE(j["fever_hauls"][1]["ended"].get<bool>());
    EXPECT_NEAR(j["fever_hauls"][1]["seconds"].get<double>(), 2.0, 0.05);
}

TEST_F(HeadlessSummary, EveryViolationIsCountedThoughOnlyTheFirstFiftyAreListed) {
    const sim::Cabinet c = sim::stage_cabinet();
    for (int i = 0; i < 60; ++i) spawn(field->Coins, Vec3{c.max.x + 1.f, 1.f, 0.1f * static_cast<float>(i)}, Quat{});
    stats.after_frame();
    EXPECT_EQ(stats.violation_count, 60);
    EXPECT_EQ(stats.violations.size(), 50u);
    nlohmann::ordered_json j;
    stats.write_summary(j);
    EXPECT_EQ(j["invariant_violation_count"], 60);
}

}  // namespace
}  // namespace sufia::boardtest
