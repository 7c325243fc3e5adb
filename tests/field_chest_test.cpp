// The stage's medal field on real physics: the fever's bonus chest shows in the open and its
// prize falls onto the field and is carried into a collection volume; the fever's clearing
// takes only the overflow and leaves the carpet; the cabinet keeps every coin of a long payout.

#include <gtest/gtest.h>

#include <algorithm>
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

// One opening of the chest on a field of its own (its own store, engine and physics), so that
// each case of a table runs as it would alone.
struct ChestRun : FieldOnPhysics {
    ChestRun() { SetUp(); }
    ~ChestRun() override { TearDown(); }
    void TestBody() override {}
};

// The prize falls onto a carpet that the pusher and the payout keep moving: where it lands,
// how the heaps carry it and which edge it goes over follow a chaotic path, so the chest is
// opened at several moments of the stroke, each a different path. Every one must show in the
// open, land on the field ahead of the plate and be taken by a volume; a heap may carry the
// odd prize sideways into a side gap, but most go over the front and pay their stored item.
TEST_F(FieldOnPhysics, TheBonusChestShowsInTheOpenAndItsPrizeReachesTheFrontVolume) {
    const PusherFieldLayout layout;
    const float radius = 0.45f;  // the prize's ball
    const float plate_face = layout.face_back - layout.scraper_gap;
    // Payout before the chest opens: each case a second more, so each meets another moment of
    // the pusher's stroke and an older carpet.
    const double warm_ups[] = {0.0, 1.0, 2.0, 3.0, 4.0, 5.0};
    const int min_at_front = 4;  // of the six
    int at_front = 0;
    ::testing::Message sideways;
    for (double warm : warm_ups) {
        SCOPED_TRACE(::testing::Message() << "chest opened after " << warm << " s of payout");
        ChestRun run;
        run.build();
        run.engine.build([&] { dress_field(run.f); });
        const Vec3 point = in_field(run.f.chestPoint.position());
        for (const FieldBox& b : pusher_field_boxes(layout))
            if (b.kind == FieldBox::Solid || b.kind == FieldBox::Pusher) {
                EXPECT_FALSE(inside(b, point)) << b.name;
            }

        run.main->CoinPay = 100000;  // the normal payout keeps the carpet moving
        run.engine.advance(warm);
        run.f.takarabako.get<Animator>()->set_trigger("Open");
        run.run_until(
            4, [&] { return static_cast<bool>(run.prize()); }, "the chest's prize");
        if (::testing::Test::HasFatalFailure()) return;
        Object piece = run.prize();
        // The chest's fireworks have a look of their own.
        bool fireworks = false;
        for (Object o : run.engine.world().objects())
            if (o.name() == "ChestFireworks" && o.active() && !o.children().empty()) fireworks = true;
        EXPECT_TRUE(fireworks);

        // It falls onto the field ahead of the plate, not onto or into anything above it: where
        // its fall first stops, it lies on the floor or on the coins under it.
        bool falling = false;
        run.run_until(
            3,
            [&] {
                const float vy = run.physics.velocity(piece).y;
                if (vy < -1.f) falling = true;
                return falling && vy > -0.1f;
            },
            "the prize's landing");
        if (::testing::Test::HasFatalFailure()) return;
        const Vec3 p = in_field(piece.position());
        EXPECT_GT(p.z - radius, plate_face) << p.z;
        EXPECT_LT(std::fabs(p.x), layout.width / 2) << p.x;
        float support = 0;  // the floor's top, or the highest top of a coin reaching under the ball
        for (Object c : find_all_with_tag("COIN")) {
            const Vec3 q = in_field(c.position());
            if (std::hypot(q.x - p.x, q.z - p.z) > radius + layout.coin_diameter / 2) continue;
            const float up = std::fabs(c.rotation().rotate({0, 1, 0}).y);  // how flat it lies
            const float top = q.y + 0.5f * (layout.coin_height * up + layout.coin_diameter * std::sqrt(1 - up * up));
            support = std::max(support, top);
        }
        EXPECT_LT(p.y - radius, support + 0.05f) << "held up at " << p.y << " over coins up to " << support;

        // The pusher carries it over an edge, where a volume takes it; over the front it pays its
        // prize (a stored item).
        const int items = SaveLoad::itemsLoad(1) + SaveLoad::itemsLoad(2) + SaveLoad::itemsLoad(3);
        Vec3 last = p;
        run.run_until(
            240,
            [&] {
                if (!piece.alive()) return true;
                last = in_field(piece.position());
                return false;
            },
            "the prize taken by a volume");
        if (::testing::Test::HasFatalFailure()) return;
        const int paid = SaveLoad::itemsLoad(1) + SaveLoad::itemsLoad(2) + SaveLoad::itemsLoad(3) - items;
        EXPECT_LE(paid, 1);
        if (paid == 1) ++at_front;
        else sideways << " " << warm << " s (last seen at x " << last.x << ")";
    }
    EXPECT_GE(at_front, min_at_front) << "taken over the front, not down a side gap; sideways after:" << sideways;
}

// The clearing takes only what would overflow: coins heaped above the payout drops, over the
// field and over the pusher alike; the carpet and a heap of the spurt's height stay.
TEST_F(FieldOnPhysics, TheFeversClearingTakesOnlyWhatWouldOverflowAndLeavesTheCarpet) {
    build();
    main->CoinPay = 600;
    engine.advance(30.0);
    main->CoinPay = 0;
    engine.advance(4.0);
    const PusherFieldLayout layout;
    const float overflow = layout.drop_height + layout.coin_height;
    auto count = [](float y0, float y1) {
        int n = 0;
        for (Object c : find_all_with_tag("COIN")) n += c.position().y >= y0 && c.position().y < y1;
        return n;
    };
    const int carpet = count(-1, overflow);
    ASSERT_GT(carpet, 80);
    ASSERT_EQ(count(overflow, 100), 0);
    // Coins over the walls' top, ahead of the pusher, over it and beside the drops, as a heap
    // that overflows would hold them.
    const float zs[] = {-(layout.face_back - 2.f), -(0.5f * (layout.face_back + layout.front)), -(layout.front - 1.f)};
    for (int i = 0; i < 30; ++i)
        spawn(main->Coins, Vec3{0.9f * static_cast<float>(i % 5) - 1.8f, overflow + 0.3f, zs[i % 3]}, Quat{});
    ASSERT_EQ(static_cast<int>(alive_coins()), carpet + 30);
    f.clearCube.set_active(true);  // for the second the fever's clearing takes
    engine.advance(1.0);
    f.clearCube.set_active(false);
    // Had any of the 30 escaped, it would have fallen onto the carpet and be counted there.
    EXPECT_LE(static_cast<int>(alive_coins()), carpet) << "the overflow is swept";
    EXPECT_GE(count(-1, overflow), carpet - 3) << "the carpet stays (the pusher may push a few over the front)";
}

}  // namespace
}  // namespace sufia::fieldtest
