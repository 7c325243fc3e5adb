// The ODE backend as the game relies on it: coins come to rest on the floor and stay there,
// volumes report each entry once, bodies destroyed while entries are dispatched are freed
// safely, forces move bodies along their own axes, and the same inputs give the same poses.

#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <vector>

#include "engine/Engine.h"
#include "runtime/physics/OdePhysics.h"
#include "scenes/PusherField.h"

namespace sufia {
namespace {

constexpr float kCoinRest = 0.08f;  // a flat coin's centre height on the floor

// Counts what enters its volume; optionally takes coins, or the volume itself.
class Counter : public Behaviour<Counter> {
public:
    std::vector<Object> entered;
    bool take_coins = false;  // = false
    bool take_self = false;   // = false
    Object also_destroy;      // = none; destroyed at the first entry
    void on_trigger_enter(Object other) override {
        entered.push_back(other);
        if (take_coins && other.tag() == "COIN") destroy(other);
        if (also_destroy) destroy(also_destroy);
        if (take_self) destroy(object());
    }
};

struct PhysicsTest : ::testing::Test {
    OdePhysics physics;
    Engine engine;
    Object coin_template;

    explicit PhysicsTest(OdeSettings settings = {}) : physics(settings) {
        engine.set_physics(&physics);
        engine.build([&] { coin_template = make_coin_template(); });
    }

    static Object solid(const char* name, Vec3 at, Vec3 size) {
        Object o = create_object(name);
        o.set_position(at);
        auto& rb = o.add<RigidBody>();
        rb.shape = Shape::Box;
        rb.size = size;
        rb.is_static = true;
        return o;
    }
    // A floor with its top at y = 0 and walls around a 6 x 6 square.
    static void walled_floor() {
        solid("floor", {0, -0.5f, 0}, {8, 1, 8});
        solid("wallL", {-3.2f, 1, 0}, {0.4f, 2, 8});
        solid("wallR", {3.2f, 1, 0}, {0.4f, 2, 8});
        solid("wallB", {0, 1, -3.2f}, {8, 2, 0.4f});
        solid("wallF", {0, 1, 3.2f}, {8, 2, 0.4f});
    }
    Object coin(Vec3 at, Quat rot = {}) { return engine.world().clone_tree(coin_template, at, rot); }
    std::vector<Object> coins() { return engine.world().find_tagged("COIN"); }
};

struct FloatingTest : PhysicsTest {
    FloatingTest() : PhysicsTest(OdeSettings{.gravity = 0}) {}
};

// --- resting ----------------------------------------------------------------------------------

TEST_F(PhysicsTest, CoinsDroppedInAHeapSettleOnTheFloorAndStayThere) {
    engine.build([&] { walled_floor(); });
    // Three layers of 15 coins, each tilted a little, the layers shifted against each other so
    // that they land across the coins below, dropped from up to 1.4 units; none starts inside
    // another.
    for (int i = 0; i < 45; ++i) {
        const int col = i % 5, row = i / 5 % 3, layer = i / 15;
        const float shift = layer == 1 ? 0.45f : layer == 2 ? -0.3f : 0.f;
        coin({static_cast<float>(col - 2) * 1.05f + shift, 0.4f + 0.5f * static_cast<float>(layer),
              static_cast<float>(row - 1) * 1.05f + 0.5f * shift},
             from_euler_degrees(static_cast<float>(i % 7) * 3.f, static_cast<float>(i * 37 % 360), 0));
    }
    engine.advance(6.0);
    std::vector<Vec3> rested;
    for (Object c : coins()) {
        EXPECT_GE(c.position().y, kCoinRest - 0.01f) << c.name();  // none sank into the floor
        EXPECT_LT(std::fabs(c.position().x), 3.0f);
        EXPECT_FALSE(physics.awake(c)) << "still moving at " << c.position().y;
        rested.push_back(c.position());
    }
    ASSERT_EQ(rested.size(), 45u);
    EXPECT_EQ(physics.stats().awake, 0);
    engine.advance(3.0);
    const auto now = coins();
    for (std::size_t i = 0; i < now.size(); ++i) EXPECT_EQ(now[i].position(), rested[i]);

    // A push wakes a resting coin and moves it; what it hits wakes too.
    RigidBody* body = now.front().get<RigidBody>();
    body->add_relative_force({2, 0, 0}, ForceMode::Impulse);
    engine.step_frame();
    engine.step_frame();
    EXPECT_TRUE(physics.awake(now.front()));
    EXPECT_GT(now.front().position().x, rested.front().x);
}

TEST_F(PhysicsTest, PayoutOnTheFieldPushesCoinsOverTheEdgeAndNoneSinksOrLeaves) {
    PusherFieldLayout layout;
    PusherField field;
    engine.build([&] {
        field = build_pusher_field(coin_template, layout);
        field.front_volume.add<Counter>().take_coins = true;
        field.side_volume_left.add<Counter>().take_coins = true;
        field.side_volume_right.add<Counter>().take_coins = true;
    });
    ASSERT_EQ(static_cast<int>(field.pile.size()), layout.pile);
    const float hw = 0.5f * layout.width;
    const FieldBounds cabinet = pusher_field_cabinet(layout);
    // The normal payout: three coins every 0.2 s at the payout markers, for 40 s. Away from
    // the edges (where a coin tipping over has its centre low) no coin sinks by more than
    // three eighths of its height into the floor, even under the carpet's heaps, and no coin's
    // centre leaves the cabinet.
    const int frames = 2400, paid = frames / 12 * 3;
    for (int frame = 0; frame < frames; ++frame) {
        if (frame % 12 == 0)
            for (Object m : {field.BronPoint, field.BronPoint1, field.BronPoint2}) spawn(coin_template, m);
        engine.step_frame();
        for (Object c : coins()) {
            const Vec3 p = c.position();
            if (std::fabs(p.x) < hw - 0.5f && p.z < layout.front - 0.5f) {
                ASSERT_GE(p.y, kCoinRest / 4) << "sank at frame " << frame << " at " << p.x << " " << p.z;
            }
            ASSERT_TRUE(p.x > cabinet.min.x && p.x < cabinet.max.x && p.y > cabinet.min.y && p.z > cabinet.min.z &&
                        p.z < cabinet.max.z)
                << "left the cabinet at frame " << frame << " at " << p.x << " " << p.y << " " << p.z;
        }
    }
    const auto front = field.front_volume.get<Counter>()->entered.size();
    const auto sides = field.side_volume_left.get<Counter>()->entered.size() +
                       field.side_volume_right.get<Counter>()->entered.size();
    // The carpet builds up over the floor and then passes on what comes in: most over the
    // front, a few down the side gaps.
    EXPECT_GT(coins().size(), 200u);
    EXPECT_GT(front, static_cast<std::size_t>(paid) / 3);
    EXPECT_GT(sides, 0u);
    EXPECT_LT(sides * 5, front);
    EXPECT_EQ(coins().size() + front + sides, field.pile.size() + static_cast<std::size_t>(paid));
}

// --- trigger volumes ---------------------------------------------------------------------------

TEST_F(PhysicsTest, CoinPushedOverTheFrontEdgeEntersTheFrontVolumeExactlyOnce) {
    PusherFieldLayout layout;
    layout.pile = 0;
    PusherField field;
    engine.build([&] { field = build_pusher_field(coin_template, layout); });
    Counter* front = nullptr;
    engine.build([&] { front = &field.front_volume.add<Counter>(); });
    Object c = coin({0, kCoinRest + 0.01f, layout.front - 0.6f});
    engine.advance(0.5);
    ASSERT_TRUE(front->entered.empty());
    c.get<RigidBody>()->add_relative_force({0, 0, 3}, ForceMode::Impulse);
    // It slides off the edge, falls through the volume and lies on the tray below it.
    engine.advance(4.0);
    ASSERT_EQ(front->entered.size(), 1u);
    EXPECT_EQ(front->entered[0], c);
    EXPECT_LT(c.position().y, -2.6f);
    EXPECT_FALSE(physics.awake(c));
}

TEST_F(PhysicsTest, VolumeReportsABodyOncePerEntryAndWhatIsInsideWhenItIsSwitchedOn) {
    Object volume;
    Counter* counter = nullptr;
    engine.build([&] {
        walled_floor();
        volume = create_object("volume");
        volume.set_position({0, 0.5f, 0});
        volume.add<TriggerVolume>().size = {2, 1, 2};
        counter = &volume.add<Counter>();
    });
    Object c = coin({0, kCoinRest + 0.05f, 0});
    engine.advance(2.0);
    EXPECT_EQ(counter->entered.size(), 1u) << "resting inside is not a new entry";

    c.set_position({2, kCoinRest, 2});  // out ...
    engine.advance(0.5);
    c.set_position({0, kCoinRest, 0});  // ... and back in
    engine.advance(0.5);
    EXPECT_EQ(counter->entered.size(), 2u);

    volume.set_active(false);
    engine.advance(0.5);
    volume.set_active(true);  // a switched-on volume reports what it already holds
    engine.advance(0.5);
    EXPECT_EQ(counter->entered.size(), 3u);
}

TEST_F(PhysicsTest, DestroyingBodiesAndTheVolumeDuringDispatchIsSafe) {
    Object volume, bystander, doomed_volume;
    engine.build([&] {
        walled_floor();
        volume = create_object("volume");
        volume.set_position({0, 0.5f, 0});
        volume.add<TriggerVolume>().size = {3.6f, 1, 3.6f};
        volume.add<Counter>().take_coins = true;
        // A volume that goes with the first body it meets, which is the lone coin below.
        doomed_volume = create_object("doomed");
        doomed_volume.set_position({-2.45f, 0.5f, 2.45f});
        doomed_volume.add<TriggerVolume>().size = {1, 1, 1};
        doomed_volume.add<Counter>().take_self = true;
    });
    // A resting coin outside the volumes goes with the first entry: what rests on it wakes.
    engine.build([&] { bystander = coin({2.45f, kCoinRest, 2.45f}); });
    engine.advance(1.0);
    Object on_top = coin({2.45f, 3 * kCoinRest, 2.45f});
    Object lone = coin({-2.45f, 1.0f, 2.45f});
    volume.get<Counter>()->also_destroy = bystander;
    engine.advance(1.0);
    // Twenty coins fall into both volumes in the same steps.
    for (int i = 0; i < 20; ++i)
        coin({static_cast<float>(i % 5) - 2.f, 1.5f + 0.2f * static_cast<float>(i / 5), static_cast<float>(i / 5) - 1.5f});
    engine.advance(2.0);
    EXPECT_FALSE(doomed_volume);
    EXPECT_FALSE(bystander);
    ASSERT_EQ(coins().size(), 2u);
    EXPECT_EQ(coins()[0], on_top);
    EXPECT_EQ(coins()[1], lone);
    EXPECT_EQ(physics.stats().dynamic, 2);
    EXPECT_LT(on_top.position().y, 2 * kCoinRest) << "fell once what held it was gone";
    EXPECT_EQ(volume.get<Counter>()->entered.size(), 20u);
}

TEST_F(PhysicsTest, SidePocketsCatchCoinsOnlyWhileOpen) {
    PusherFieldLayout layout;
    layout.pile = 0;
    PusherField field;
    engine.build([&] { field = build_pusher_field(coin_template, layout); });
    Counter* pocket = nullptr;
    engine.build([&] { pocket = &field.pocket_volume_left.add<Counter>(); });
    const float x = -0.5f * layout.width - 0.5f * layout.side_gap;
    const float z = layout.front - 0.5f * (layout.pocket_start + layout.pocket_end);
    const float above = layout.wall_height + layout.side_gap + 0.5f;  // over the wall's cap
    // Closed: the pocket wall stands in the opening and sheds the coin onto the floor.
    Object shed = coin({x, above, z});
    engine.advance(3.0);
    EXPECT_TRUE(pocket->entered.empty());
    EXPECT_LT(std::fabs(shed.position().x), 0.5f * layout.width);
    EXPECT_LT(shed.position().y, 1.f);
    field.side_pockets.get<Animator>()->set_trigger("Open");
    engine.advance(1.0);
    Object caught = coin({x, above, z});
    engine.advance(2.0);
    ASSERT_EQ(pocket->entered.size(), 1u);
    EXPECT_EQ(pocket->entered[0], caught);
    field.side_pockets.get<Animator>()->set_trigger("Retuns");
    engine.advance(3.0);  // the walls rise over 2.5 s
    EXPECT_EQ(field.side_pockets.local_position(), Vec3{});
}

// No coin keeps a place on top of the blocks and pocket walls beside the floor: one that lands
// there, flat or on its edge, anywhere along them, near the floor or against the cabinet wall,
// slides back onto the floor (or down the side gap at the front).
TEST_F(PhysicsTest, CoinsLandingOnTheSideBlocksSlideOffTheirTops) {
    PusherFieldLayout layout;
    layout.pile = 0;
    PusherField field;
    engine.build([&] { field = build_pusher_field(coin_template, layout); });
    const float hw = 0.5f * layout.width, outer = hw + layout.side_gap;
    const float above = layout.wall_height + layout.side_gap + 0.5f;
    // Along each side of the open floor (behind it the plate and the blocks beside it stand as
    // high as the cabinet), a coin every 0.7 (never two in one place), taking turns near the
    // floor and against the wall, flat, tilted and on edge.
    std::vector<Object> dropped;
    const float tilts[3] = {0.f, 35.f, 80.f};
    const float z0 = layout.face_back - layout.scraper_gap + 0.5f;
    for (float side : {-1.f, 1.f})
        for (int i = 0; z0 + 0.7f * static_cast<float>(i) < layout.front - layout.gap_start; ++i) {
            const float x = i % 2 ? outer - 0.5f : hw + 0.5f, tilt = tilts[i % 3];
            const float z = z0 + 0.7f * static_cast<float>(i);
            dropped.push_back(coin({side * x, above, z}, from_euler_degrees(tilt, 0, side * tilt)));
        }
    engine.advance(5.0);
    for (Object c : dropped) {
        const Vec3 p = c.position();
        EXPECT_LT(p.y, 1.f) << "rests at " << p.x << " " << p.y << " " << p.z;
        EXPECT_TRUE(std::fabs(p.x) < hw || p.z > layout.front - layout.gap_start - 0.5f)
            << "off the floor at " << p.x << " " << p.y << " " << p.z;
    }
}

// --- bodies --------------------------------------------------------------------------------

TEST_F(FloatingTest, ForceAlongTheBodysOwnAxesMovesItByMassAndStep) {
    struct Case {
        const char* name;
        float yaw;
        Vec3 local;
        ForceMode mode;
        float mass;
        Vec3 speed;  // world velocity expected after the push
    };
    const float dt = 1.f / 60.f;
    const Case cases[] = {
        {"force forward", 0, {0, 0, 6}, ForceMode::Force, 2, {0, 0, 6 * dt / 2}},
        {"force forward, turned right", 90, {0, 0, 6}, ForceMode::Force, 2, {6 * dt / 2, 0, 0}},
        {"impulse sideways", 0, {3, 0, 0}, ForceMode::Impulse, 1.5f, {2, 0, 0}},
        {"impulse up, turned round", 180, {0, 1, -1}, ForceMode::Impulse, 1, {0, 1, 1}},
    };
    for (const Case& k : cases) {
        Object o;
        engine.build([&] {
            o = create_object(k.name);
            auto& rb = o.add<RigidBody>();
            rb.mass = k.mass;
            rb.linear_damping = rb.angular_damping = 0;
            o.set_rotation(from_euler_degrees(0, k.yaw, 0));
        });
        engine.step_frame();
        const Vec3 before = o.position();
        o.get<RigidBody>()->add_relative_force(k.local, k.mode);
        engine.step_frame();
        const Vec3 after_push = o.position();
        engine.step_frame();
        // One step later the body has moved on by its new velocity times the step.
        const Vec3 per_step = o.position() - after_push;
        EXPECT_NEAR(per_step.x, k.speed.x * dt, 1e-5f) << k.name;
        EXPECT_NEAR(per_step.y, k.speed.y * dt, 1e-5f) << k.name;
        EXPECT_NEAR(per_step.z, k.speed.z * dt, 1e-5f) << k.name;
        EXPECT_NE(after_push, before) << k.name;
        engine.world().destroy(o);
    }
}

TEST_F(PhysicsTest, AHugePushCannotThrowACoinThroughAWall) {
    engine.build([&] { walled_floor(); });
    Object c = coin({2.3f, kCoinRest, 0});
    engine.advance(0.5);
    // A freshly spawned piece's first push: 180 forces of frame time x 100 x 250 in one frame,
    // here on a coin of mass 1 facing the right wall.
    c.set_rotation(from_euler_degrees(0, 90, 0));
    for (int i = 0; i < 180; ++i) c.get<RigidBody>()->add_relative_force({0, 0, frame_time() * 100 * 250});
    for (int frame = 0; frame < 120; ++frame) {
        engine.step_frame();
        ASSERT_LT(c.position().x, 3.0f) << "through the wall at frame " << frame;
    }
    EXPECT_GT(c.position().y, 0.f);
}

TEST_F(FloatingTest, InactiveBodyLeavesTheSimulationAndComesBackWhereItsObjectIs) {
    Object c = coin({0, 1, 0});
    c.get<RigidBody>()->add_relative_force({0, 0, 1}, ForceMode::Impulse);
    engine.advance(0.5);
    const Vec3 moving = c.position();
    c.set_active(false);
    engine.advance(0.5);
    EXPECT_EQ(c.position(), moving);
    c.set_position({5, 5, 5});
    c.set_active(true);
    engine.advance(0.5);
    // Back at its new place, still with its speed.
    EXPECT_EQ(c.position().x, 5.f);
    EXPECT_NEAR(c.position().z, 5.5f, 0.05f);
}

TEST(PhysicsBackendLate, ABackendSetAfterTheSceneIsBuiltTakesItsBodies) {
    Engine engine;
    Object coin;
    engine.build([&] {
        PhysicsTest::walled_floor();
        coin = make_coin_template();
        coin = spawn(coin, Vec3{0, 1, 0}, Quat{});
    });
    engine.advance(0.5);
    EXPECT_EQ(coin.position().y, 1.f);  // no backend: bodies stay where they are
    OdePhysics physics;
    engine.set_physics(&physics);
    engine.advance(1.0);
    EXPECT_NEAR(coin.position().y, kCoinRest, 0.01f);
    EXPECT_EQ(physics.stats().dynamic, 1);  // the template is not simulated
    engine.set_physics(nullptr);
}

// --- determinism -----------------------------------------------------------------------------

std::vector<std::pair<Vec3, Quat>> play_field(int frames) {
    OdePhysics physics;
    Engine engine;
    engine.set_physics(&physics);
    PusherField field;
    Object coin;
    engine.build([&] {
        coin = make_coin_template();
        field = build_pusher_field(coin);
        field.front_volume.add<Counter>().take_coins = true;
    });
    for (int frame = 0; frame < frames; ++frame) {
        if (frame % 12 == 0) {
            // Some of the drops turned and nudged, as the spurt's pieces are.
            for (Object m : {field.BronPoint, field.BronPoint1, field.BronPoint2}) {
                Object c = spawn(coin, m.position(),
                                 from_euler_degrees(static_cast<float>(frame % 20), static_cast<float>(frame % 360), 0));
                c.get<RigidBody>()->add_relative_force({0, 0, 40}, ForceMode::Force);
            }
        }
        engine.step_frame();
    }
    std::vector<std::pair<Vec3, Quat>> poses;
    for (Object c : engine.world().find_tagged("COIN")) poses.emplace_back(c.position(), c.rotation());
    return poses;
}

TEST(PhysicsDeterminism, SameSetupTwiceGivesIdenticalPoses) {
    const auto first = play_field(600);
    std::vector<int> noise(1000, 7);  // a different heap for the second run
    const auto second = play_field(600);
    ASSERT_EQ(first.size(), second.size());
    ASSERT_GT(first.size(), 100u);
    for (std::size_t i = 0; i < first.size(); ++i) {
        EXPECT_EQ(first[i].first, second[i].first) << i;
        EXPECT_EQ(first[i].second, second[i].second) << i;
    }
}

}  // namespace
}  // namespace sufia
