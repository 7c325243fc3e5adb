// A stored medal field, laid and played: any bytes as the record's text either are refused
// with one printable line, or are a field that keeps the field's rule, which the physics lays
// on the very pusher field of the stage (turned as the stage turns it) and steps for half a
// second (the start of a laid field's trial) within the step's bound of contacts, and the
// pusher holds it: every coin laid is still there (here no volume takes coins: what falls off
// the front comes to rest on the tray below), each inside the cabinet every step, a finite
// number.

#include <cmath>
#include <cstddef>
#include <cstdint>
#include <string>

#include "engine/Engine.h"
#include "field/FieldSnapshot.h"
#include "fuzz/Expect.h"
#include "runtime/physics/OdePhysics.h"
#include "runtime/physics/StepBounds.h"
#include "runtime/store/FieldSnapshotStore.h"
#include "scenes/PusherField.h"

using namespace sufia;

namespace {
constexpr int kFrames = 30;
bool finite(const Vec3& v) { return std::isfinite(v.x) && std::isfinite(v.y) && std::isfinite(v.z); }
}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    if (size > FieldSnapshotStore::kMaxFieldBytes) return 0;  // the store sets it aside unread
    const PusherFieldLayout layout;
    const FieldLimits limits = stage_field_limits(layout);
    const StoredField record{kFieldFormat, std::string(reinterpret_cast<const char*>(data), size)};
    std::string why;
    const auto pieces = decode_field(record, why, limits);
    if (!pieces) {
        fuzz::expect(!why.empty() && fuzz::one_printable_line(why), "a refused field says why in one line");
        return 0;
    }
    fuzz::expect(!field_fault(*pieces, limits).has_value(), "a field read keeps the field's rule");

    Engine engine(EngineConfig{1, 60});
    OdePhysics physics;
    engine.set_physics(&physics);
    engine.build([&] {
        const Object coin = make_coin_template(layout);
        const PusherField field = build_pusher_field(coin, layout);
        field.root.set_rotation(from_euler_degrees(0, 180.f, 0));
        for (Object c : field.pile) destroy(c);
        // Prize pieces are laid as coins: their own templates are the stage's.
        std::vector<FieldPiece> coins = *pieces;
        for (FieldPiece& p : coins) p.prize = 0;
        lay_field(coins, coin, {});
    });
    for (int f = 0; f < kFrames; ++f) {
        engine.step_frame();
        fuzz::expect(physics.stats().contacts <= kMaxStepContacts, "a step within its bound of contacts");
        const auto coins = engine.world().find_tagged("COIN");
        fuzz::expect(coins.size() == pieces->size(), "every coin laid is kept");
        for (Object o : coins) {
            fuzz::expect(finite(o.position()), "every coin stays finite");
            fuzz::expect(in_cabinet(o.position(), limits), "every coin stays inside the cabinet");
        }
    }
    return 0;
}
