// One physics step's work is bounded whatever the field holds: a pile more crowded than any
// stored field may bring (the field's rule refuses it) makes no more contacts in a step than
// the bound, the pairs passed over are counted, and the pile comes apart over the next steps
// (fewer and fewer passed over), every coin a finite number. Ordinary play never meets the bound.

#include <gtest/gtest.h>

#include <cmath>

#include "engine/Engine.h"
#include "field/FieldSnapshot.h"
#include "runtime/physics/OdePhysics.h"
#include "runtime/physics/StepBounds.h"
#include "scenes/PusherField.h"
#include "tests/support/FieldPiles.h"

namespace sufia {
namespace {

struct Field {
    Engine engine{EngineConfig{1, 60}};
    OdePhysics physics;
    // loose: the cabinet's box alone, no solids and no stacking limit (the step's bound is the
    // physics' own guard, and holds for piles the field's rule refuses too).
    explicit Field(const StoredField& record, bool loose = false) {
        engine.set_physics(&physics);
        std::string why;
        const PusherFieldLayout layout;
        FieldLimits limits = stage_field_limits(layout);
        if (loose) {
            limits.solids.clear();
            limits.column_most = 1 << 20;
        }
        const auto pieces = decode_field(record, why, limits);
        EXPECT_TRUE(pieces.has_value()) << why;
        engine.build([&] {
            const Object coin = make_coin_template(layout);
            const PusherField field = build_pusher_field(coin, layout);
            field.root.set_rotation(from_euler_degrees(0, 180.f, 0));
            for (Object c : field.pile) destroy(c);
            if (pieces) lay_field(*pieces, coin, {});
        });
    }
};

TEST(PhysicsBounds, APileCrowdedPastTheFieldsRuleStaysWithinTheStepsBound) {
    Field f(piles::grid(1500, 0.34f, false), true);
    int most = 0, first_passed_over = -1, last_passed_over = 0;
    for (int step = 0; step < 120; ++step) {
        f.engine.step_frame();
        const OdePhysics::Stats& s = f.physics.stats();
        most = std::max(most, s.contacts);
        if (first_passed_over < 0) first_passed_over = s.passed_over;
        last_passed_over = s.passed_over;
    }
    EXPECT_LE(most, kMaxStepContacts);
    EXPECT_GT(first_passed_over, 0) << "the pile is one the bound has to hold";
    EXPECT_LT(last_passed_over, first_passed_over) << "the pile comes apart";
    for (Object o : f.engine.world().find_tagged("COIN")) {
        const Vec3 p = o.position();
        ASSERT_TRUE(std::isfinite(p.x) && std::isfinite(p.y) && std::isfinite(p.z));
    }
}

TEST(PhysicsBounds, TheFullestOrdinaryFieldIsNeverHeldBack) {
    Field f(piles::layers(piles::kFullestLayers));
    for (int step = 0; step < 60; ++step) {
        f.engine.step_frame();
        ASSERT_EQ(f.physics.stats().passed_over, 0) << "step " << step;
    }
}

// Two coins whose rims touch exactly (centres a diameter apart, at heights a little apart)
// once made a contact of no depth that the physics could not step: it stopped the game.
TEST(PhysicsBounds, TwoCoinsRimToRimStepWithoutAFault) {
    Field f({kFieldFormat, piles::coin(2, 0.45f, -1) + piles::coin(1, 0.40f, -1)});
    for (int step = 0; step < 60; ++step) f.engine.step_frame();
    for (Object o : f.engine.world().find_tagged("COIN")) {
        const Vec3 p = o.position();
        ASSERT_TRUE(std::isfinite(p.x) && std::isfinite(p.y) && std::isfinite(p.z));
    }
}

}  // namespace
}  // namespace sufia
