// The stage's medal field on real physics: the fever's bonus chest shows in the open and its
// prize falls onto the field and is carried into a collection volume; the fever's clearing
// leaves the carpet; the cabinet keeps every coin of a long payout.

#include <gtest/gtest.h>

#include <cmath>

#include "field/CoinMain.h"
#include "field/ItemID.h"
#include "frontend/SaveLoad.h"
#include "runtime/physics/OdePhysics.h"
#include "scenes/FieldLooks.h"
#include "scenes/PusherField.h"
#include "tests/field_fixture.h"

namespace sufia::fieldtest {
namespace {

// The stage field with the ODE backend under it.
struct FieldOnPhysics : FieldTest {
    OdePhysics physics;
    FieldOnPhysics() { engine.set_physics(&physics); }

    // Field axes: the stage turns the field half round.
    static Vec3 in_field(Vec3 p) { return {-p.x, p.y, -p.z}; }
    static bool inside(const FieldBox& b, Vec3 p) {
        return std::fabs(p.x - b.center.x) < b.size.x / 2 && std::fabs(p.y - b.center.y) < b.size.y / 2 &&
               std::fabs(p.z - b.center.z) < b.size.z / 2;
    }
    Object prize() {
        for (Object o : find_all_with_tag("Takara"))
            if (auto* id = o.get<ItemID>(); id && id->TiemIDs == 7) return o;
        return {};
    }
};

TEST_F(FieldOnPhysics, TheBonusChestShowsInTheOpenAndItsPrizeReachesTheFrontVolume) {
    build();
    engine.build([&] { dress_field(f); });
    const PusherFieldLayout layout;
    const Vec3 point = in_field(f.chestPoint.position());
    for (const FieldBox& b : pusher_field_boxes(layout))
        if (b.kind == FieldBox::Solid || b.kind == FieldBox::Pusher) {
            EXPECT_FALSE(inside(b, point)) << b.name;
        }

    main->CoinPay = 100000;  // the normal payout keeps the carpet moving
    f.takarabako.get<Animator>()->set_trigger("Open");
    run_until(4, [&] { return static_cast<bool>(prize()); }, "the chest's prize");
    Object piece = prize();
    // The chest's fireworks have a look of their own.
    bool fireworks = false;
    for (Object o : engine.world().objects())
        if (o.name() == "ChestFireworks" && o.active() && !o.children().empty()) fireworks = true;
    EXPECT_TRUE(fireworks);

    // It falls onto the floor ahead of the plate, not onto or into anything above it.
    engine.advance(3.0);
    ASSERT_TRUE(piece.alive());
    const Vec3 p = in_field(piece.position());
    EXPECT_LT(p.y, 1.5f);
    EXPECT_GT(p.z, layout.face_back - layout.scraper_gap);
    EXPECT_LT(std::fabs(p.x), layout.width / 2);

    // The pusher carries it over the front edge, where it pays its prize (a stored item).
    const int items = SaveLoad::itemsLoad(1) + SaveLoad::itemsLoad(2) + SaveLoad::itemsLoad(3);
    run_until(240, [&] { return !piece.alive(); }, "the prize taken by a volume");
    EXPECT_EQ(SaveLoad::itemsLoad(1) + SaveLoad::itemsLoad(2) + SaveLoad::itemsLoad(3), items + 1)
        << "taken over the front, not down a side gap";
}

TEST_F(FieldOnPhysics, TheFeversClearingTakesTheHeapAndLeavesTheCarpet) {
    build();
    main->CoinPay = 600;
    engine.advance(30.0);
    main->CoinPay = 0;
    // A heap of 60 coins dropped in the middle of the field, then the clearing's second.
    const PusherFieldLayout layout;
    for (int i = 0; i < 60; ++i)
        spawn(main->Coins, Vec3{0.3f * static_cast<float>(i % 5) - 0.6f, 1.2f + 0.2f * static_cast<float>(i),
                                -(0.5f * (layout.face_back + layout.front))},
              Quat{});
    engine.advance(2.0);
    auto count = [](float y0, float y1) {
        int n = 0;
        for (Object c : find_all_with_tag("COIN")) n += c.position().y >= y0 && c.position().y < y1;
        return n;
    };
    const float low = 3 * layout.coin_height, high = 9 * layout.coin_height;
    const int carpet = count(-1, low), heap = count(high, 100);
    ASSERT_GT(carpet, 80);
    ASSERT_GT(heap, 5);
    f.clearCube.set_active(true);
    engine.advance(1.0);
    f.clearCube.set_active(false);
    EXPECT_EQ(count(high, 100), 0) << "the heap is swept";
    EXPECT_GT(count(-1, low), carpet * 9 / 10) << "the carpet's first layers stay";
}

}  // namespace
}  // namespace sufia::fieldtest
