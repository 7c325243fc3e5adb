// The field and the board together on the registered medal stage: a whole fever from the
// pool coming down to two colours under reach to the pool reset, and the side-pocket item
// against the pockets' time left.

#include <set>

#include "field/SideSet.h"
#include "frontend/SaveLoad.h"
#include "tests/support/StageFixture.h"

namespace sufia::boardtest {
namespace {

using FieldStage = StageFixture;

bool near(Vec3 a, Vec3 b) {
    return std::abs(a.x - b.x) < 1e-4f && std::abs(a.y - b.y) < 1e-4f && std::abs(a.z - b.z) < 1e-4f;
}

std::vector<Event> at(const std::vector<Event>& events, Object marker) {
    std::vector<Event> out;
    for (const Event& e : events)
        if (near(e.position, marker.position())) out.push_back(e);
    return out;
}

int playing(const CoinMain& m) {
    int on = 0;
    for (int i = 1; i <= 4; ++i)
        if (m.BGM[static_cast<std::size_t>(i)].active_self()) on = on ? -1 : i;
    return on;
}

TEST_F(FieldStage, AWholeFeverFromTwoColoursUnderReachToThePoolReset) {
    loadMedal();
    // Three colours under reach; colour 3 lies only in the top row's line.
    put(BoardState().pool({1, 2, 3}));
    board_from_rows({"33312", "12121", "21212", "12121", "21212"});
    field->ReachStart();
    ASSERT_TRUE(CoinMain::REACHS);
    EXPECT_EQ(playing(*field), 3);
    Object top = field->BronPoint, spurt[] = {field->TakaraPoint1, field->TakaraPoint2, field->TakaraPoint3};
    Object box = field->Takarabako, event = field->EventObj, cube = field->CoinCrearCube;
    field->CoinPay = 3000;  // the payout runs through the whole event

    b->sufiaCheck();
    ASSERT_TRUE(step_until(3, [] { return CoinMain::FEVER_EVENT; })) << "the pool came down to two";
    const std::int64_t t0 = engine.now_us();
    EXPECT_TRUE(CoinMain::FEVERS);
    EXPECT_EQ(b->colorCount, 2);
    EXPECT_EQ(playing(*field), 4);
    EXPECT_FALSE(b->ChancePanel.active_self()) << "fever start ends the chance time";
    EXPECT_TRUE(field->CoinTopStop);
    EXPECT_EQ(box.get<Animator>()->trigger_log().size(), 0u);

    // The event holds the refill; its end code 1 resumes it from the two colours left. From
    // here on every new sphere is colour 1, so the chain goes on and counts fever steps.
    auto feed = [&] {
        if (engine.play_random().scripted_left() < 16 && b->FeverCount < 56)
            for (int i = 0; i < 16; ++i) engine.play_random().script_one(1);
    };
    feed();
    engine.advance(3.5);
    EXPECT_TRUE(CoinMain::FEVER_EVENT);
    EXPECT_EQ(rows()[0].substr(0, 3), "000");
    ASSERT_TRUE(step_until(2, [] { return !CoinMain::FEVER_EVENT; })) << "end code 1";
    EXPECT_EQ(b->FeverCount, 1) << "refilled at once, and its check goes on with the chain";
    EXPECT_EQ(box.get<Animator>()->trigger_log(), std::vector<std::string>{"Open"});

    // Spurt, close, clear; the fever goes on meanwhile.
    std::int64_t cube_on = -1, cube_off = -1, closed = -1;
    int last_count = 0;
    bool ended_early = false;
    auto watch = [&] {
        feed();
        if (cube.active_self() && cube_on < 0) cube_on = engine.now_us();
        if (!cube.active_self() && cube_on >= 0 && cube_off < 0) cube_off = engine.now_us();
        if (closed < 0 && box.get<Animator>()->trigger_log().size() == 2) closed = engine.now_us();
        if (CoinMain::FEVERS) last_count = b->FeverCount;
        else if (last_count < 56) ended_early = true;
        return !CoinMain::FEVERS;
    };
    ASSERT_TRUE(step_until(600, watch)) << "the fever never ended";
    EXPECT_FALSE(ended_early);
    EXPECT_GE(last_count, 56);

    std::set<std::int64_t> batches;
    std::size_t spurt_coins = 0;
    for (Object p : spurt)
        for (const Event& e : at(log.named("Coin"), p)) {
            batches.insert(e.time_us);
            ++spurt_coins;
        }
    EXPECT_EQ(spurt_coins, 300u);
    ASSERT_EQ(batches.size(), 100u);
    EXPECT_EQ(*batches.rbegin() - *batches.begin(), 99 * 100'000);
    EXPECT_EQ(closed - *batches.rbegin(), 2'100'000);
    EXPECT_EQ(cube_off - cube_on, 1'000'000);
    EXPECT_EQ(event.get<Animator>()->trigger_log(), (std::vector<std::string>{"Starts", "Returns"}));
    for (const Event& e : at(log.named("Coin"), top)) EXPECT_FALSE(e.time_us > t0 && e.time_us <= cube_off);
    EXPECT_FALSE(field->CoinTopStop);

    // The pool reset at the settle that ended it.
    EXPECT_FALSE(CoinMain::REACHS);
    EXPECT_EQ(b->colorCount, 5);
    for (int i = 1; i <= 5; ++i) EXPECT_EQ(b->colorSoat[static_cast<std::size_t>(i)], i);
    EXPECT_EQ(playing(*field), 1);
    EXPECT_EQ(b->FeverCount, 0);
}

TEST_F(FieldStage, SidePocketItemNeedsLessThan40SecondsLeftWhileThePrizeNeverWaits) {
    loadMedal();
    auto* side = b->SideObjct.get<SideSet>();
    ASSERT_NE(side, nullptr);
    set_items(0, 3, 0);

    b->forcedSideSet();  // closed: opens for 20 s
    EXPECT_TRUE(side->Opens);
    EXPECT_EQ(side->times, 20);
    engine.advance(1.0);   // 19 left
    side->OpenStarts(20);  // 39 left
    b->forcedSideSet();
    EXPECT_EQ(side->times, 59);
    EXPECT_EQ(SaveLoad::itemsLoad(2), 1);
    engine.advance(19.0);  // 40 left
    b->forcedSideSet();
    EXPECT_EQ(side->times, 40) << "refused";
    EXPECT_EQ(SaveLoad::itemsLoad(2), 1);

    Object piece = spawn(b->items[6], b->itemPoint);
    engine.dispatch_trigger(find_object("FrontVolume"), piece);
    EXPECT_EQ(side->times, 60) << "the side-pocket prize is never refused";
    ASSERT_TRUE(step_until(61, [&] { return !side->Opens; }));
    EXPECT_EQ(b->SideObjct.get<Animator>()->trigger_log().back(), "Retuns");
}

}  // namespace
}  // namespace sufia::boardtest
