#pragma once
// The contact and sleep rules of the physics, shared by the engine's ODE backend and the
// raw-ODE field benchmark, so that both step the same physics and their difference is the
// engine's own cost.
//
// Design notes
// - Contacts: ODE finds up to 8 points between two flat coins, listed around the rim; the
//   first few all lie on one side, and a coin held by them rocks for ever. A pair keeps a
//   spread subset instead (the deepest point, then each time the one farthest from those
//   kept).
// - Sleep: ODE's own auto-disable decides per island, and a pile of coins that touches the
//   moving pusher is one island, so nothing would ever rest. Here each body counts its own
//   steps at rest and sleeps after sleep_steps of them. At rest means touching something and
//   staying within sleep_distance and sleep_turn of where the count began: a coin under a
//   stack rocks a little for ever in an iterative solver, with speeds that never fall below
//   any threshold, yet it goes nowhere. A sleeper is out of the solver; to an
//   awake body that touches it gently it is fixed geometry (the contact joins the awake body
//   to the world), so islands end at sleepers and the solver only pays for what moves. A
//   touch faster than wake_speed, a moving kinematic body (the pusher, a gate), a force, a
//   teleport or the loss of something it rests on wakes it.
// - Trigger volumes take no contacts; each overlap of a volume and a body is recorded.
// - Pairs: the contact pass sweeps the geoms' boxes itself (ODE's hash space spent more on a
//   carpet of coins than the solver did); coin pairs and coins on boxes go through the tests of
//   CylinderContacts and CylinderBoxContacts.
// - Determinism: the passes go through geoms in the sweep's order (boxes' near ends, then rows)
//   and bodies in the table's, never by address; the solver's shuffle uses a seed of the world's
//   own (quick_step).
//
// Every geom's data is its index + 1 into the table of OdeBody given to the passes.

#include <cstdint>
#include <vector>

#include <ode/ode.h>

#include "runtime/physics/CylinderBoxContacts.h"
#include "runtime/physics/CylinderContacts.h"

namespace sufia {

// A contact test on shapes read once a pass, with ODE's collider contract (the normal into a).
using CoinPairTest = int (*)(const contact::Cylinder& a, const contact::Cylinder& b, dGeomID ga, dGeomID gb, int flags,
                             dContactGeom* contacts, int skip);
using CoinBoxTest = int (*)(const contact::Cylinder& a, const contact::Block& b, dGeomID ga, dGeomID gb, int flags,
                            dContactGeom* contacts, int skip);

struct OdeSettings {
    double gravity = 9.81;            // = 9.81; downwards (-y), units per second squared
    int iterations = 10;              // = 10; QuickStep iterations per step ...
    int busy_iterations = 10;         // = 10; ... and while more than busy_awake bodies are in
    int busy_awake = 1 << 30;         //   the solver (a carpet on the move)
    double over_relaxation = 1.3;     // = 1.3; QuickStep's SOR factor (ODE's own default)
    double erp = 0.5;                 // = 0.5; share of penetration corrected per step
    double cfm = 1e-5;                // = 1e-5; constraint softness
    double surface_layer = 0.002;     // = 0.002; allowed resting penetration
    double max_correcting_vel = 3.0;  // = 3; cap on the speed of penetration correction
    int max_contacts = 4;             // = 4; contact points kept per touching pair (at most 8)
    int friction_points = 4;          // = 4; of those, how many take friction (the pair's grip
                                      //   spread over them); the rest only push apart
    double bounce_vel = 0.2;          // = 0.2; slower impacts do not bounce
    bool sleep = true;                // = true; resting bodies leave the solver until touched
    double sleep_distance = 0.01;     // = 0.01; a resting body moves less than this ...
    double sleep_turn = 0.02;         // = 0.02; ... and turns less than this (radians) ...
    int sleep_steps = 10;             // = 10; ... over this many steps, then sleeps
    double wake_speed = 0.3;          // = 0.3; a touch at least this fast wakes a sleeper
    double max_speed = 6;             // = 6; no body moves faster. A coin dropped from a payout
                                      //   marker lands at this speed, not 8 or more, and no longer
                                      //   sinks most of its thickness into the coin it hits in one
                                      //   step, whose edge was flung up at 12 units a second, over
                                      //   the walls; a coin thrown at 6 rises 1.8 at most
    bool sweep_space = false;         // = false; true: a sweep-and-prune space. The contact pass
                                      //   finds its pairs itself; the space only serves the wakes
                                      //   around a body that leaves
    // The coin tests of the contact pass: coin pairs (CylinderContacts.h) and coins on boxes
    // (CylinderBoxContacts.h); the benchmarks put their experiments here.
    CoinPairTest coin_pairs = &collide_cylinder_pair;
    CoinBoxTest coin_boxes = &collide_cylinder_box;
    int hash_min_level = -2;  // = -2; hash-space cells from 2^-2 ...
    int hash_max_level = 4;   // = 4; ... to 2^4 units
};

// What the passes know of each geom.
struct OdeBody {
    enum class Kind : std::uint8_t { Fixed, Dynamic, Kinematic, Volume };
    dBodyID body = nullptr;  // none for fixed geometry and volumes
    dGeomID geom = nullptr;  // none for a free row of the table
    Kind kind = Kind::Fixed;
    bool off = false;        // out of the simulation (its object is inactive)
    bool moving = false;     // kinematic: moves this step
    bool asleep = false;     // dynamic: out of the solver
    bool stepped = false;    // dynamic: was in the solver this step (its pose may change)
    std::uint16_t idle = 0;  // dynamic: steps in a row at rest with something to rest on
    bool touched = false;    // had a contact this step
    float rest[7] = {};      // dynamic: the pose (position, rotation) where the count began
    float friction = 0.5f;
    float restitution = 0.f;
};

// A volume's geom overlapping a body's, by their indices in the table.
struct OdeOverlap {
    std::uint32_t volume, body;
};

// Applies the settings to a world (gravity, solver); ODE's own auto-disable is turned off.
void apply_settings(dWorldID world, const OdeSettings& s);

// The collision space the settings ask for.
dSpaceID create_space(const OdeSettings& s);

// Steps the world. ODE's solver shuffles its constraints with one random stream shared by
// the whole process; each world keeps its own seed, so that its run never depends on what
// other worlds did (two fields, or a test after another, give the same poses).
// in_solver: the dynamic bodies awake this step (OdeContacts::in_solver), which picks the
// iterations.
void quick_step(dWorldID world, double dt, unsigned long& seed, const OdeSettings& s, int in_solver);

// Linear or angular damping per step for a fraction of speed lost per second.
double damping_per_step(double lost_per_second, double dt);

void wake(OdeBody& b);
// Wakes the sleepers whose geoms come near g (before g moves away or leaves).
void wake_around(dSpaceID space, dGeomID g, std::vector<OdeBody>& table);

class OdeContacts {
public:
    // Collides the table's geoms: contact joints into group, overlaps of volumes appended to
    // hits. Marks what is in the solver this step (stepped). Pairs are found by a sweep of the
    // geoms' boxes along z (the field's long side), in the order of their boxes' near ends and
    // then their rows, so that a run never depends on where anything lies in memory.
    void collide(dWorldID world, dJointGroupID group, const OdeSettings& s, std::vector<OdeBody>& table,
                 std::vector<OdeOverlap>& hits);
    int contacts() const { return contacts_; }
    int in_solver() const { return in_solver_; }      // dynamic bodies awake this step
    double deepest() const { return deepest_; }       // the deepest contact of the last pass
    int deep() const { return deep_; }                // pairs sunk over a coin's half height into each other
    int passed_over() const { return passed_over_; }  // pairs left for the next step (StepBounds.h)

private:
    void pair(std::uint32_t row_a, std::uint32_t row_b, bool deferred);
    int narrow(std::uint32_t row_a, std::uint32_t row_b, dContact* contacts) const;  // up to 8
    bool overlaps(std::uint32_t volume, std::uint32_t body) const;                   // a volume's geom and a body's

    dWorldID world_ = nullptr;
    dJointGroupID group_ = nullptr;
    const OdeSettings* settings_ = nullptr;
    std::vector<OdeBody>* table_ = nullptr;
    std::vector<OdeOverlap>* hits_ = nullptr;
    // This pass's boxes: as read (with their rows), their near ends to sort, and in sweep order.
    struct Box {
        double lo_x, hi_x, lo_y, hi_y, hi_z;
    };
    struct Near {
        double z;
        std::uint32_t at;  // index into boxes_ and rows_
    };
    struct Swept {
        double lo_z, hi_z, lo_x, hi_x, lo_y, hi_y;
        std::uint32_t row;
        bool dynamic;
    };
    std::vector<Box> boxes_;
    std::vector<std::uint32_t> rows_;
    std::vector<Near> order_;
    std::vector<Swept> sorted_;
    // Each geom's class, and coins' and boxes' shapes, read once a pass (by row).
    std::vector<int> class_;
    std::vector<contact::Cylinder> cylinders_;
    std::vector<contact::Block> blocks_;
    std::vector<std::uint32_t> deferred_;  // row pairs with a sleeper and nothing that woke it yet
    int contacts_ = 0;
    int tests_ = 0;
    int passed_over_ = 0;
    int in_solver_ = 0;
    double deepest_ = 0;
    int deep_ = 0;
};

// After the step: caps speeds, counts rest and puts bodies to sleep; returns how many dynamic
// bodies are awake.
int settle(std::vector<OdeBody>& table, const OdeSettings& s);

// Adds a velocity change to a body, keeping its speed under the cap.
void add_velocity(dBodyID body, double dx, double dy, double dz, const OdeSettings& s);

}  // namespace sufia
