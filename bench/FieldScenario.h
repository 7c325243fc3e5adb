#pragma once
// The coin field played two ways for measuring: through the engine (scene objects, the ODE
// backend, trigger dispatch, the frame) and on raw ODE with nothing around it. Both build the
// same boxes from the same layout, use the same solver settings and contact rule, drop coins
// on the same schedule and remove them the same way, so their step times differ by the
// engine's own cost.
//
// Schedule: the normal payout drops 3 coins every 0.2 s at the three payout markers; a spurt
// drops 3 coins every 0.1 s at the spurt markers; holding N tops the field up to N coins with
// up to 25 coins every 0.2 s across the field.

#include <cstdint>
#include <memory>
#include <vector>

#include "runtime/physics/OdeRules.h"
#include "scenes/PusherField.h"

namespace sufia {

// Where a coin is dropped, and the push it gets (a change of velocity, field axes).
struct Drop {
    Vec3 position;
    Quat rotation;
    Vec3 push;
    int step = 0;  // recorded drops: the step before which it is dropped
};

struct Schedule {
    bool payout = true;     // = true; 3 coins per 0.2 s
    int hold = 0;           // = 0; keep this many coins on the field (0: off)
    int spurt = 0;          // = 0; coins of a spurt (3 per 0.1 s)
    int spurt_at_step = 0;  // = 0; step at which the spurt begins
    float throw_speed = 0;  // = 0; dropped coins leave their marker this fast along its forward
    // The coins a played stage dropped, in step order (bench/StageDrops.h), in place of the
    // payout, hold and spurt above; none: those.
    const std::vector<Drop>* recorded = nullptr;
};


struct FieldCounts {
    int on_field = 0;                      // coins in play
    int awake = 0;                         // of those, awake
    int contacts = 0;                      // contact joints of the last step
    double deepest = 0;                    // the deepest contact of the last step
    int deep = 0;                          // pairs more than 0.08 into each other
    long front = 0, side = 0, pocket = 0;  // coins taken by each kind of volume
    long dropped = 0;                      // coins put on the field
    double collide_ms = 0, solve_ms = 0;   // raw run: the last step's collision pass and solver
};

class FieldRun {
public:
    virtual ~FieldRun() = default;
    virtual void step() = 0;  // one 1/60 s frame
    virtual FieldCounts counts() const = 0;
    // Of the last step, the time spent in ODE and the shared rules (collision, solver, sleep):
    // the same work in both runs. The rest of a step is what each run does around it.
    virtual double physics_ms() const = 0;
    // Every coin's position and whether it is awake, for stability checks.
    struct Coin {
        Vec3 position;
        bool awake;
        float speed = 0, spin = 0;  // raw run only
    };
    virtual std::vector<Coin> coins() const = 0;
};

std::unique_ptr<FieldRun> make_engine_run(const PusherFieldLayout& layout, const OdeSettings& ode,
                                          const Schedule& schedule);
std::unique_ptr<FieldRun> make_raw_run(const PusherFieldLayout& layout, const OdeSettings& ode, const Schedule& schedule);

// Where the schedule drops coins at a step (the same for both runs).
void scheduled_drops(const PusherFieldLayout& layout, const Schedule& schedule, int step, int on_field,
                     std::vector<Drop>& out);

}  // namespace sufia
