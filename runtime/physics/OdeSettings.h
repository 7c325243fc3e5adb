#pragma once
// The solver and contact settings of the coin field, and the contact rule that both the
// engine's ODE backend and the raw-ODE field benchmark use, so that the two step the same
// physics and their difference is the engine's own cost.

#include <ode/ode.h>

namespace sufia {

struct OdeSettings {
    double gravity = 9.81;            // = 9.81; downwards (-y), units per second squared
    int iterations = 10;              // = 10; QuickStep iterations per step
    double erp = 0.2;                 // = 0.2; share of penetration corrected per step
    double cfm = 1e-5;                // = 1e-5; constraint softness
    double surface_layer = 0.002;     // = 0.002; allowed resting penetration
    double max_correcting_vel = 1.0;  // = 1; cap on the speed of penetration correction
    int max_contacts = 4;             // = 4; contact points per touching pair (at most 8)
    double bounce_vel = 0.2;          // = 0.2; slower impacts do not bounce
    bool auto_disable = true;         // = true; resting bodies leave the solver until touched
    double sleep_linear = 0.1;        // = 0.1; below this speed a body counts as resting
    double sleep_angular = 0.1;       // = 0.1; and below this spin (radians per second)
    int sleep_steps = 20;             // = 20; resting steps before a body is put to sleep
    int hash_min_level = -2;          // = -2; hash-space cells from 2^-2 ...
    int hash_max_level = 4;           // = 4; ... to 2^4 units
};

// Applies the settings to a world (gravity, solver, auto-disable defaults for new bodies).
void apply_settings(dWorldID world, const OdeSettings& s);

// Linear and angular damping per step for a fraction of speed lost per second.
double damping_per_step(double lost_per_second, double dt);

// Collides two geoms and adds their contact joints between bodies a and b (either may be 0
// for fixed geometry). Friction is sqrt(fa * fb), restitution the larger one. Returns the
// number of contacts added.
int add_contacts(dWorldID world, dJointGroupID group, const OdeSettings& s, dGeomID ga,
                 dGeomID gb, dBodyID a, dBodyID b, float fa, float fb, float ra, float rb);

}  // namespace sufia
