#pragma once
// OdePhysics: the physics backend on ODE. It mirrors the scene's RigidBody and TriggerVolume
// components as ODE bodies and geoms, steps them at the engine's fixed frame and writes the
// dynamic bodies' poses back to their objects.
//
// Design notes
// - New components come from the world's attach queue; removed ones are noticed by their
//   handles at the start of the next step, so an object destroyed while entries are being
//   dispatched is freed safely (its component is still alive until the frame's flush, and
//   after that its handle reads empty).
// - ODE's cylinder axis is the body's z; a coin's axis is its object's y. Cylinder bodies
//   carry the object's rotation times a fixed quarter turn about x, undone on the way back.
// - Kinematic bodies get the velocity that brings them to their object's pose over the step,
//   so they push what they meet; afterwards they are set exactly to that pose.
// - Trigger volumes are bodiless geoms. Overlaps are collected during collision, sorted by
//   (volume, body) creation order and compared with the previous step's: each new pair is
//   one entry. Nothing depends on addresses, so the same inputs give the same run.
// - ODE's process-wide data is made once per process, on the game thread (engine/GameThread.h),
//   and never closed: each instance owns only its world, space and contact group.
// - Contacts and sleep follow OdeRules (shared with the raw-ODE benchmark). Sleepers never
//   move, so only bodies that were in the solver are written back.
//
// Sections: set-up; adopting components; bringing bodies in line; collision; writing back;
// trigger entries.

#include <cstdint>
#include <vector>

#include <ode/ode.h>

#include "engine/Backends.h"
#include "engine/World.h"
#include "runtime/physics/OdeRules.h"

namespace sufia {

class RigidBody;
class TriggerVolume;

class OdePhysics final : public PhysicsBackend {
public:
    explicit OdePhysics(OdeSettings settings = {});
    ~OdePhysics() override;
    OdePhysics(const OdePhysics&) = delete;
    OdePhysics& operator=(const OdePhysics&) = delete;

    void step(World& world, std::int64_t dt_us, std::vector<TriggerEntry>& entries) override;
    std::int64_t last_step_ns() const override { return stats_.physics_ns; }

    struct Stats {
        int dynamic = 0;      // dynamic bodies in the simulation
        int awake = 0;        // of those, awake after the last step
        int contacts = 0;     // contact joints of the last step
        int overlaps = 0;     // body-in-volume pairs of the last step
        double deepest = 0;   // the deepest contact of the last step
        int deep = 0;         // pairs more than 0.08 into each other (half a coin's height)
        int passed_over = 0;  // touching pairs left for a later step by the step's bounds
        // Time of the last step: ODE and the shared rules (collision, solver, sleep) ...
        std::int64_t physics_ns = 0;
        // ... and the mirroring of the scene around it (new and gone components, poses in
        // and out, trigger entries).
        std::int64_t mirror_ns = 0;
    };
    const Stats& stats() const { return stats_; }
    const OdeSettings& settings() const { return settings_; }
    // Whether the body on this object is awake (false when it has none or sleeps), and its
    // velocity (none: zero). For tests and diagnostics: each looks the body up.
    bool awake(Object o) const;
    Vec3 velocity(Object o) const;
    Vec3 spin(Object o) const;

private:
    // Engine side of one geom; its physics side is table_[same slot].
    struct Entry {
        Object object;
        Component* component = nullptr;  // the RigidBody or TriggerVolume
        std::uint32_t seq = 0;           // creation order; 0 marks a free slot
        bool axis_y = false;             // cylinder: body frame turned from the object's
        dGeomID geom = nullptr;
        Vec3 pos;  // object pose last read or written
        Quat rot;
        Vec3 size;  // volume: box size last applied
    };
    struct Overlap {
        std::uint32_t volume_seq, body_seq;
        std::uint32_t volume_slot, body_slot;
    };
    using Kind = OdeBody::Kind;

    void adopt(World& world);
    void create(Object o, Component* c);
    void release(std::uint32_t slot);
    void bring_in_line(World& world, double dt);
    void set_off(std::uint32_t slot, bool off);
    void write_back(World& world);
    void report(std::vector<TriggerEntry>& entries);
    const OdeBody* find(Object o) const;

    OdeSettings settings_;
    dWorldID world_ = nullptr;
    dSpaceID space_ = nullptr;
    dJointGroupID contacts_ = nullptr;
    OdeContacts contact_pass_;
    std::vector<Entry> slots_;
    std::vector<OdeBody> table_;
    std::vector<std::uint32_t> free_;
    std::vector<World::PhysicsAttach> attached_;
    std::vector<OdeOverlap> hits_;
    std::vector<Overlap> overlaps_, inside_;
    std::uint32_t next_seq_ = 1;
    unsigned long seed_ = 0;  // the solver's shuffle
    double dt_ = 1.0 / 60.0;
    Stats stats_;
};

}  // namespace sufia
