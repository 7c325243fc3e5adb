/*
 * Keeps two parallel arrays, slots_ for the engine's side and table_ for the side OdeRules works
 * on, where one slot number names the same geom in both. A step adopts queued components, pulls
 * scene changes into ODE, collides, solves, settles sleepers, then writes poses back and reports
 * new trigger pairs; each stage reads flags or poses left by the one before, so the order matters.
 * Entry::pos and rot hold the pose last exchanged with the scene, and a difference from them is
 * how a move by the scene is noticed. Slots are reused, so identity across steps rests on seq.
 */
#include "runtime/physics/OdePhysics.h"

#include "engine/Deterministic.h"
#include <algorithm>
#include <cmath>
#include <ctime>

#include "engine/GameThread.h"
#include "platform/Physics.h"
#include "runtime/physics/OdeLibm.h"

namespace sufia {

namespace {

// Collision categories: fixed geometry, dynamic and kinematic bodies, trigger volumes. Pairs
// that can never matter (fixed with fixed or kinematic, volumes with anything not dynamic)
// are dropped by ODE itself.
constexpr unsigned kFixed = 1, kDynamic = 2, kKinematic = 4, kVolume = 8;

// Turns a cylinder's axis from the body's z (ODE) to the object's y (the game).
constexpr float kHalf = 0.70710678f;
// A turn of minus 90 degrees about x: w = cos(-45°) = 0.7071, x = sin(-45°) = -0.7071. It takes
// (0, 0, 1) to (0, 1, 0), and its conjugate takes it back.
constexpr Quat kAxisTurn{kHalf, -kHalf, 0, 0};

Quat to_quat(const dReal* q) {
    return {static_cast<float>(q[0]), static_cast<float>(q[1]), static_cast<float>(q[2]), static_cast<float>(q[3])};
}
void to_ode(Quat q, dQuaternion out) {
    out[0] = q.w;
    out[1] = q.x;
    out[2] = q.y;
    out[3] = q.z;
}
// The test is written as !(n > 0) so that a NaN length falls into the same branch as zero and
// neither reaches the division.
Quat normalized(Quat q) {
    const float n = std::sqrt(q.w * q.w + q.x * q.x + q.y * q.y + q.z * q.z);
    if (!(n > 0)) return {};
    return {q.w / n, q.x / n, q.y / n, q.z / n};
}
// NaN, infinity, zero and negatives all give the floor, so ODE gets usable lengths and masses: a
// size of (2, 0, -1) becomes (2, 0.001, 0.001).
float positive(float v, float floor) { return std::isfinite(v) && v > floor ? v : floor; }
Vec3 positive(Vec3 v) { return {positive(v.x, 1e-3f), positive(v.y, 1e-3f), positive(v.z, 1e-3f)}; }

// ODE's process-wide data is made once, on the game thread, and kept until the process ends:
// a world made and closed per instance tore that data down under another game's world.
void init_ode_once() {
    // Checked on every call, before the static: the lambda runs only the first time, and the data
    // it allocates belongs to the thread that ran it.
    expect_game_thread("a physics world made");
    static const bool ready = [] {
        dInitODE2(0);
        dAllocateODEDataForThread(dAllocateMaskAll);
        return true;
    }();
    (void)ready;
}

}  // namespace

// --- set-up -------------------------------------------------------------------------------

OdePhysics::OdePhysics(OdeSettings settings) : settings_(settings) {
    ode_libm_check();  // links the portable maths ODE calls (OdeLibm.cpp)
    // Must come before the first ODE object is made.
    init_ode_once();
    world_ = dWorldCreate();
    space_ = create_space(settings_);
    contacts_ = dJointGroupCreate(0);
    apply_settings(world_, settings_);
}

OdePhysics::~OdePhysics() {
    dJointGroupDestroy(contacts_);
    dSpaceDestroy(space_);  // destroys the geoms still in it
    dWorldDestroy(world_);  // and the bodies
}

// A linear scan. Fixed geometry and volumes have no ODE body, so they give null here, and velocity
// and spin read zero for them. The pointer goes into table_, which create may reallocate, so it
// must not be kept across a step.
const OdeBody* OdePhysics::find(Object o) const {
    for (std::size_t i = 0; i < slots_.size(); ++i)
        if (slots_[i].seq && slots_[i].object == o && table_[i].body) return &table_[i];
    return nullptr;
}

bool OdePhysics::awake(Object o) const {
    const OdeBody* b = find(o);
    return b && b->kind == Kind::Dynamic && !b->off && !b->asleep;
}

Vec3 OdePhysics::velocity(Object o) const {
    const OdeBody* b = find(o);
    if (!b) return {};
    const dReal* v = dBodyGetLinearVel(b->body);
    return {static_cast<float>(v[0]), static_cast<float>(v[1]), static_cast<float>(v[2])};
}

Vec3 OdePhysics::spin(Object o) const {
    const OdeBody* b = find(o);
    if (!b) return {};
    const dReal* w = dBodyGetAngularVel(b->body);
    return {static_cast<float>(w[0]), static_cast<float>(w[1]), static_cast<float>(w[2])};
}

void OdePhysics::step(World& world, std::int64_t dt_us, std::vector<TriggerEntry>& entries) {
    // The thread's own CPU time: on a shared machine the figures do not count waits for a core.
    const auto now = [] {
        timespec t{};
        clock_gettime(CLOCK_THREAD_CPUTIME_ID, &t);
        return static_cast<std::int64_t>(t.tv_sec) * 1'000'000'000 + t.tv_nsec;
    };
    const auto t0 = now();
    // At least one microsecond, because bring_in_line divides by it. It is set before adopt
    // because create turns damping per second into damping per step with dt_.
    dt_ = static_cast<double>(std::max<std::int64_t>(dt_us, 1)) / 1e6;
    adopt(world);
    bring_in_line(world, dt_);
    const auto t1 = now();
    // collide only appends to this list, so last step's overlaps have to go first.
    hits_.clear();
    contact_pass_.collide(world_, contacts_, settings_, table_, hits_);
    quick_step(world_, dt_, seed_, settings_, contact_pass_.in_solver());
    // Contact joints last for one step. Left in the group, they would act again in the next solve
    // beside the newly made ones.
    dJointGroupEmpty(contacts_);
    // Runs after the solver because it judges rest by the new poses, and after collide because it
    // needs the touched flags set there.
    stats_.awake = settle(table_, settings_);
    stats_.contacts = contact_pass_.contacts();
    stats_.passed_over = contact_pass_.passed_over();
    stats_.deepest = contact_pass_.deepest();
    stats_.deep = contact_pass_.deep();
    const auto t2 = now();
    write_back(world);
    report(entries);
    const auto t3 = now();
    stats_.physics_ns = t2 - t1;
    stats_.mirror_ns = (t1 - t0) + (t3 - t2);
}

// --- adopting components --------------------------------------------------------------------

void OdePhysics::adopt(World& world) {
    world.take_physics_attached(attached_);
    // An object can die between attaching its component and this step; it then gets no slot at
    // all.
    for (const World::PhysicsAttach& a : attached_)
        if (a.object.alive()) create(a.object, a.component);
}

// Fills a reused or new slot with a geom and, unless the component is fixed or a volume, a body.
// The references to the slot are taken only after the arrays have grown, since growth can move
// their elements.
void OdePhysics::create(Object o, Component* c) {
    std::uint32_t slot;
    if (!free_.empty()) {
        slot = free_.back();
        free_.pop_back();
    } else {
        slot = static_cast<std::uint32_t>(slots_.size());
        slots_.emplace_back();
        table_.emplace_back();
    }
    Entry& e = slots_[slot];
    OdeBody& b = table_[slot];
    e = Entry{};
    b = OdeBody{};
    e.object = o;
    e.component = c;
    // A fresh number even in a reused slot, so trigger pairs remembered for the former occupant
    // cannot match the new one.
    e.seq = next_seq_++;
    e.pos = o.position();
    e.rot = o.rotation();

    unsigned category = kVolume, collide_with = kDynamic;
    if (auto* v = dynamic_cast<TriggerVolume*>(c)) {
        b.kind = Kind::Volume;
        e.size = v->size;
        const Vec3 sz = positive(v->size);
        e.geom = dCreateBox(space_, sz.x, sz.y, sz.z);
        v->body_id = e.seq;
    } else {
        auto* rb = static_cast<RigidBody*>(c);
        // is_static wins when both flags are set.
        b.kind = rb->is_static ? Kind::Fixed : rb->kinematic ? Kind::Kinematic : Kind::Dynamic;
        b.friction = rb->friction;
        b.restitution = rb->restitution;
        const Vec3 sz = positive(rb->size);
        dMass m;
        const double mass = positive(rb->mass, 1e-4f);
        switch (rb->shape) {
        case Shape::Box:
            e.geom = dCreateBox(space_, sz.x, sz.y, sz.z);
            dMassSetBoxTotal(&m, mass, sz.x, sz.y, sz.z);
            break;
        case Shape::Cylinder:
            // Size x is the diameter and size y the height; z is not used. The 3 passed for the
            // mass names the body's z axis, which matches the geom's axis before kAxisTurn is
            // applied.
            e.axis_y = true;
            e.geom = dCreateCylinder(space_, 0.5 * sz.x, sz.y);
            dMassSetCylinderTotal(&m, mass, 3, 0.5 * sz.x, sz.y);
            break;
        case Shape::Sphere:
            e.geom = dCreateSphere(space_, 0.5 * sz.x);
            dMassSetSphereTotal(&m, mass, 0.5 * sz.x);
            break;
        }
        // Fixed geometry stays without a body, which ODE treats as the immovable world; the mass
        // worked out above is not used for it.
        if (b.kind == Kind::Fixed) {
            category = kFixed;
        } else {
            b.body = dBodyCreate(world_);
            dBodySetMass(b.body, &m);
            dGeomSetBody(e.geom, b.body);
            if (b.kind == Kind::Kinematic) {
                category = kKinematic;
                // Has to follow dBodySetMass, which would give the body a finite mass again.
                dBodySetKinematic(b.body);
            } else {
                category = kDynamic;
                collide_with = kFixed | kDynamic | kKinematic | kVolume;
                // Worked out once, from the length of the step that adopts the body. Losing 0.5
                // per second at 1/60 s keeps 0.5^(1/60) = 0.9885 of the speed per step, so the
                // damping is about 0.0115.
                dBodySetLinearDamping(b.body, damping_per_step(rb->linear_damping, dt_));
                dBodySetAngularDamping(b.body, damping_per_step(rb->angular_damping, dt_));
            }
        }
        rb->body_id = e.seq;
    }
    b.geom = e.geom;
    // The slot plus one, so slot 0 is stored as 1 and not as null; index_of in OdeRules takes the
    // one off again.
    dGeomSetData(e.geom, reinterpret_cast<void*>(static_cast<std::uintptr_t>(slot) + 1));
    // ODE passes a pair when either side's category is in the other's collide bits: fixed (1)
    // against fixed (collides with 2) is dropped, fixed against dynamic passes. The contact pass
    // does its own pairing, but wake_around goes through dSpaceCollide2 and relies on these bits.
    dGeomSetCategoryBits(e.geom, category);
    dGeomSetCollideBits(e.geom, collide_with);

    dQuaternion q;
    to_ode(e.axis_y ? e.rot * kAxisTurn : e.rot, q);
    if (b.body) {
        dBodySetPosition(b.body, e.pos.x, e.pos.y, e.pos.z);
        dBodySetQuaternion(b.body, q);
    } else {
        dGeomSetPosition(e.geom, e.pos.x, e.pos.y, e.pos.z);
        dGeomSetQuaternion(e.geom, q);
    }
    // The slot starts as switched on, so an inactive object needs this call to be taken out of the
    // simulation.
    if (!o.active()) set_off(slot, true);
}

void OdePhysics::release(std::uint32_t slot) {
    Entry& e = slots_[slot];
    OdeBody& b = table_[slot];
    // What rested on it must not hang in the air.
    if (!b.off && b.kind != Kind::Volume) wake_around(space_, e.geom, table_);
    // Only after the wake above, which needs the geom to find its neighbours.
    dGeomDestroy(e.geom);
    if (b.body) dBodyDestroy(b.body);
    // Sets seq to 0, which marks the slot free for the scans over slots_.
    e = Entry{};
    b = OdeBody{};
    free_.push_back(slot);
}

// --- bringing bodies in line ----------------------------------------------------------------

void OdePhysics::set_off(std::uint32_t slot, bool off) {
    Entry& e = slots_[slot];
    OdeBody& b = table_[slot];
    if (b.off == off) return;
    if (off && b.kind != Kind::Volume) wake_around(space_, e.geom, table_);
    b.off = off;
    // Sleep does not survive a switch: a body turned on again starts awake with its rest count at
    // zero, since its surroundings may have changed meanwhile.
    b.asleep = false;
    b.idle = 0;
    if (off) {
        dGeomDisable(e.geom);
        if (b.body) dBodyDisable(b.body);
    } else {
        dGeomEnable(e.geom);
        if (b.body) dBodyEnable(b.body);
    }
}

// Runs before collision, so slots of dead objects are released before any overlap of this step can
// name them. Inactive objects keep their old recorded pose, and a move made meanwhile is picked up
// when they return.
void OdePhysics::bring_in_line(World& world, double dt) {
    for (std::uint32_t i = 0; i < slots_.size(); ++i) {
        Entry& e = slots_[i];
        if (!e.seq) continue;
        if (!world.alive(e.object)) {
            release(i);
            continue;
        }
        OdeBody& b = table_[i];
        const bool active = world.active_in_hierarchy(e.object);
        // Equal values mean disagreement here, as one flag says on and the other off.
        if (active == b.off) set_off(i, !active);
        if (!active) continue;

        const Vec3 p = world.position(e.object);
        const Quat r = world.rotation(e.object);
        // Exact comparison is enough: both sides are values read from the world, not the body's
        // own figures, so an untouched object compares equal.
        const bool moved = !(p == e.pos) || !(r == e.rot);
        switch (b.kind) {
        case Kind::Dynamic: {
            auto* rb = static_cast<RigidBody*>(e.component);
            if (moved) {  // the scene moved it: it goes there, keeping its velocity
                // Done at the old place, before the move, for the sleepers that leaned on this
                // body there.
                wake_around(space_, e.geom, table_);
                wake(b);
                dQuaternion q;
                to_ode(e.axis_y ? r * kAxisTurn : r, q);
                dBodySetPosition(b.body, p.x, p.y, p.z);
                dBodySetQuaternion(b.body, q);
                e.pos = p;
                e.rot = r;
            }
            // A force over this step and an impulse both come down to a change of velocity
            // (the same the solver would make of them), which the speed cap then bounds.
            const Vec3 f = rb->pending_force, j = rb->pending_impulse;
            // Zero input is skipped so that it does not wake a sleeper.
            if (!(f == Vec3{}) || !(j == Vec3{})) {
                wake(b);
                dMass m;
                dBodyGetMass(b.body, &m);
                // With mass 2 and dt 1/60, a force of 120 adds 120 / 60 / 2 = 1 to the speed, and
                // an impulse of 2 adds 2 / 2 = 1.
                const double k = dt / m.mass, u = 1.0 / m.mass;
                add_velocity(b.body, f.x * k + j.x * u, f.y * k + j.y * u, f.z * k + j.z * u, settings_);
                // Cleared once applied, or the same push would act again next step.
                rb->pending_force = rb->pending_impulse = {};
            }
            break;
        }
        case Kind::Kinematic: {
            auto* rb = static_cast<RigidBody*>(e.component);
            // Kinematic bodies follow their object only, so pushes are dropped, not saved up.
            rb->pending_force = rb->pending_impulse = {};
            b.moving = moved;
            if (!moved) {
                // The velocity of the last move is still on the body and would carry it past its
                // pose.
                dBodySetLinearVel(b.body, 0, 0, 0);
                dBodySetAngularVel(b.body, 0, 0, 0);
                break;
            }
            const dReal* at = dBodyGetPosition(b.body);
            dBodySetLinearVel(b.body, (p.x - at[0]) / dt, (p.y - at[1]) / dt, (p.z - at[2]) / dt);
            // The turn from the current to the target rotation, as an angular velocity.
            const Quat target = normalized(e.axis_y ? r * kAxisTurn : r);
            Quat d = target * to_quat(dBodyGetQuaternion(b.body)).conjugate();
            // d and -d are the same rotation; the one with w at or above zero is the turn of at
            // most 180 degrees, so the body does not spin the long way round.
            if (d.w < 0) d = {-d.w, -d.x, -d.y, -d.z};
            const double s = std::sqrt(double(d.x) * d.x + double(d.y) * d.y + double(d.z) * d.z);
            // The angle is 2 * atan2(s, w) and the axis is d / s, so k scales d straight to
            // radians per second. A quarter turn about y in 0.5 s has s = 0.7071, k = 1.571 /
            // (0.7071 * 0.5) = 4.443 and a spin of 0.7071 * 4.443 = 3.142. Near zero the angle
            // tends to 2s, which leaves 2 / dt without dividing by s.
            const double k = s > 1e-9 ? 2.0 * det::atan2(s, double(d.w)) / (s * dt) : 2.0 / dt;
            dBodySetAngularVel(b.body, d.x * k, d.y * k, d.z * k);
            // Recorded now because write_back sets the body to this pose after the solver.
            e.pos = p;
            e.rot = r;
            break;
        }
        case Kind::Fixed:
        case Kind::Volume: {
            if (b.kind == Kind::Volume) {
                const Vec3 s = static_cast<TriggerVolume*>(e.component)->size;
                // Compares the size as the component gives it, not the clamped one, so a size
                // below the floor is not sent to ODE again each step.
                if (!(s == e.size)) {
                    e.size = s;
                    const Vec3 sz = positive(s);
                    dGeomBoxSetLengths(e.geom, sz.x, sz.y, sz.z);
                }
            }
            if (moved) {
                if (b.kind == Kind::Fixed) wake_around(space_, e.geom, table_);
                dQuaternion q;
                to_ode(e.axis_y ? r * kAxisTurn : r, q);
                dGeomSetPosition(e.geom, p.x, p.y, p.z);
                dGeomSetQuaternion(e.geom, q);
                // A second time, at the new place, for sleepers that the geometry has moved into;
                // the call before the move served those at the old place.
                if (b.kind == Kind::Fixed) wake_around(space_, e.geom, table_);
                e.pos = p;
                e.rot = r;
            }
            break;
        }
        }
    }
}

// --- writing back ---------------------------------------------------------------------------

void OdePhysics::write_back(World& world) {
    int dynamic = 0;
    for (std::uint32_t i = 0; i < slots_.size(); ++i) {
        Entry& e = slots_[i];
        OdeBody& b = table_[i];
        // Having no body rules out fixed geometry and volumes, which the solver does not move.
        if (!e.seq || b.off || !b.body) continue;
        if (b.kind == Kind::Kinematic) {
            // Land exactly on the object's pose: no drift from integrating the turn.
            dQuaternion q;
            to_ode(normalized(e.axis_y ? e.rot * kAxisTurn : e.rot), q);
            dBodySetPosition(b.body, e.pos.x, e.pos.y, e.pos.z);
            dBodySetQuaternion(b.body, q);
            continue;
        }
        // Counts sleepers too, but not bodies that are switched off.
        ++dynamic;
        // Tests stepped and not asleep: settle may just have put to sleep a body that moved in
        // this step, and its last pose must still reach the object.
        if (!b.stepped) continue;  // a sleeper has not moved
        const dReal* p = dBodyGetPosition(b.body);
        const Quat q = to_quat(dBodyGetQuaternion(b.body));
        world.set_position(e.object, {static_cast<float>(p[0]), static_cast<float>(p[1]), static_cast<float>(p[2])});
        // The body holds rotation * kAxisTurn, so multiplying by the conjugate on the right leaves
        // the object's rotation.
        world.set_rotation(e.object, e.axis_y ? q * kAxisTurn.conjugate() : q);
        // What the object holds (a parent's transform may round it), to spot moves by the scene.
        e.pos = world.position(e.object);
        e.rot = world.rotation(e.object);
    }
    stats_.dynamic = dynamic;
}

// --- trigger entries ------------------------------------------------------------------------

void OdePhysics::report(std::vector<TriggerEntry>& entries) {
    overlaps_.clear();
    for (const OdeOverlap& h : hits_) overlaps_.push_back({slots_[h.volume].seq, slots_[h.body].seq, h.volume, h.body});
    const auto order = [](const Overlap& x, const Overlap& y) {
        return x.volume_seq != y.volume_seq ? x.volume_seq < y.volume_seq : x.body_seq < y.body_seq;
    };
    const auto same = [](const Overlap& x, const Overlap& y) {
        return x.volume_seq == y.volume_seq && x.body_seq == y.body_seq;
    };
    // Sorted for the merge below, and to bring repeats of a pair side by side, which unique needs.
    std::sort(overlaps_.begin(), overlaps_.end(), order);
    overlaps_.erase(std::unique(overlaps_.begin(), overlaps_.end(), same), overlaps_.end());
    // Walks both sorted lists once. With (1,5) and (1,7) inside before and (1,5), (1,6), (1,7)
    // now, only (1,6) finds no equal and is reported. The old list is compared by seq alone, as
    // its slots may have new occupants.
    auto was = inside_.begin();
    for (const Overlap& o : overlaps_) {
        while (was != inside_.end() && order(*was, o)) ++was;
        if (was == inside_.end() || !same(*was, o))
            entries.push_back({slots_[o.volume_slot].object, slots_[o.body_slot].object});
    }
    // This step's pairs become the ones to compare with next time; the old list's storage is
    // reused after the clear at the top.
    inside_.swap(overlaps_);
    stats_.overlaps = static_cast<int>(inside_.size());
}

}  // namespace sufia
