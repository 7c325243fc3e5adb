// The headless run's coin checks on the real medal stage: a coin whose centre leaves the
// cabinet (beside, behind, over the front or below the tray) is lost at once and counted
// once, also when it then falls into the remover far below; one inside is not.

#include "app/sim/Stats.h"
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

}  // namespace
}  // namespace sufia::boardtest
