#include "runtime/physics/OdePhysics.h"

#include <algorithm>
#include <cmath>

#include "platform/Physics.h"

namespace sufia {

namespace {

// Collision categories: fixed geometry, dynamic and kinematic bodies, trigger volumes. Pairs
// that can never matter (fixed with fixed, volume with fixed) are dropped by ODE itself.
constexpr unsigned kStatic = 1, kDynamic = 2, kKinematic = 4, kTrigger = 8;

// Turns a cylinder's axis from the body's z (ODE) to the object's y (the game).
constexpr double kHalf = 0.70710678118654752440;
const Quat kAxisTurn{static_cast<float>(kHalf), static_cast<float>(-kHalf), 0, 0};

Quat to_quat(const dReal* q) {
    return {static_cast<float>(q[0]), static_cast<float>(q[1]), static_cast<float>(q[2]),
            static_cast<float>(q[3])};
}
void to_ode(Quat q, dQuaternion out) {
    out[0] = q.w;
    out[1] = q.x;
    out[2] = q.y;
    out[3] = q.z;
}
Quat normalized(Quat q) {
    const float n = std::sqrt(q.w * q.w + q.x * q.x + q.y * q.y + q.z * q.z);
    if (n <= 0) return {};
    return {q.w / n, q.x / n, q.y / n, q.z / n};
}
float positive(float v, float floor) { return std::isfinite(v) && v > floor ? v : floor; }

}  // namespace

// --- set-up -------------------------------------------------------------------------------

OdePhysics::OdePhysics(OdeSettings settings) : settings_(settings) {
    dInitODE2(0);
    dAllocateODEDataForThread(dAllocateMaskAll);
    world_ = dWorldCreate();
    space_ = dHashSpaceCreate(nullptr);
    dHashSpaceSetLevels(space_, settings_.hash_min_level, settings_.hash_max_level);
    contacts_ = dJointGroupCreate(0);
    apply_settings(world_, settings_);
}

OdePhysics::~OdePhysics() {
    dJointGroupDestroy(contacts_);
    dSpaceDestroy(space_);  // destroys the geoms still in it
    dWorldDestroy(world_);  // and the bodies
    dCloseODE();
}

bool OdePhysics::awake(Object o) const {
    for (const Entry& e : slots_)
        if (e.seq && e.object == o && e.body && e.in_sim) return dBodyIsEnabled(e.body) != 0;
    return false;
}

void OdePhysics::step(World& world, std::int64_t dt_us, std::vector<TriggerEntry>& entries) {
    dt_ = static_cast<double>(std::max<std::int64_t>(dt_us, 1)) / 1e6;
    adopt(world);
    bring_in_line(world, dt_);
    collide();
    dWorldQuickStep(world_, dt_);
    dJointGroupEmpty(contacts_);
    write_back(world);
    report(entries);
}

// --- adopting components --------------------------------------------------------------------

void OdePhysics::adopt(World& world) {
    world.take_physics_attached(attached_);
    for (const World::PhysicsAttach& a : attached_)
        if (a.object.alive()) create(a.object, a.component);
}

void OdePhysics::create(Object o, Component* c) {
    std::uint32_t slot;
    if (!free_.empty()) {
        slot = free_.back();
        free_.pop_back();
    } else {
        slot = static_cast<std::uint32_t>(slots_.size());
        slots_.emplace_back();
    }
    Entry& e = slots_[slot];
    e = Entry{};
    e.object = o;
    e.component = c;
    e.seq = next_seq_++;
    e.pos = o.position();
    e.rot = o.rotation();

    unsigned category = kTrigger, collide_with = kDynamic;
    if (auto* v = dynamic_cast<TriggerVolume*>(c)) {
        e.kind = Kind::Trigger;
        e.size = v->size;
        e.geom = dCreateBox(space_, positive(v->size.x, 1e-3f), positive(v->size.y, 1e-3f),
                            positive(v->size.z, 1e-3f));
        v->body_id = e.seq;
    } else {
        auto* rb = static_cast<RigidBody*>(c);
        e.kind = rb->is_static ? Kind::Static : rb->kinematic ? Kind::Kinematic : Kind::Dynamic;
        e.friction = rb->friction;
        e.restitution = rb->restitution;
        const Vec3 sz{positive(rb->size.x, 1e-3f), positive(rb->size.y, 1e-3f), positive(rb->size.z, 1e-3f)};
        dMass m;
        const double mass = positive(rb->mass, 1e-4f);
        switch (rb->shape) {
        case Shape::Box:
            e.geom = dCreateBox(space_, sz.x, sz.y, sz.z);
            dMassSetBoxTotal(&m, mass, sz.x, sz.y, sz.z);
            break;
        case Shape::Cylinder:
            e.axis_y = true;
            e.geom = dCreateCylinder(space_, 0.5 * sz.x, sz.y);
            dMassSetCylinderTotal(&m, mass, 3, 0.5 * sz.x, sz.y);
            break;
        case Shape::Sphere:
            e.geom = dCreateSphere(space_, 0.5 * sz.x);
            dMassSetSphereTotal(&m, mass, 0.5 * sz.x);
            break;
        }
        if (e.kind == Kind::Static) {
            category = kStatic;
            collide_with = kDynamic;
        } else {
            e.body = dBodyCreate(world_);
            dBodySetMass(e.body, &m);
            dGeomSetBody(e.geom, e.body);
            if (e.kind == Kind::Kinematic) {
                category = kKinematic;
                collide_with = kDynamic;
                dBodySetKinematic(e.body);
                dBodySetAutoDisableFlag(e.body, 0);
            } else {
                category = kDynamic;
                collide_with = kStatic | kDynamic | kKinematic | kTrigger;
                dBodySetLinearDamping(e.body, damping_per_step(rb->linear_damping, dt_));
                dBodySetAngularDamping(e.body, damping_per_step(rb->angular_damping, dt_));
            }
        }
        rb->body_id = e.seq;
    }
    dGeomSetData(e.geom, reinterpret_cast<void*>(static_cast<std::uintptr_t>(slot) + 1));
    dGeomSetCategoryBits(e.geom, category);
    dGeomSetCollideBits(e.geom, collide_with);

    const Quat r = e.axis_y ? e.rot * kAxisTurn : e.rot;
    dQuaternion q;
    to_ode(r, q);
    if (e.body) {
        dBodySetPosition(e.body, e.pos.x, e.pos.y, e.pos.z);
        dBodySetQuaternion(e.body, q);
    } else {
        dGeomSetPosition(e.geom, e.pos.x, e.pos.y, e.pos.z);
        dGeomSetQuaternion(e.geom, q);
    }
    e.in_sim = true;
    if (!o.active()) set_in_sim(e, false);
}

void OdePhysics::release(Entry& e, std::uint32_t slot) {
    dGeomDestroy(e.geom);
    if (e.body) dBodyDestroy(e.body);
    e = Entry{};
    free_.push_back(slot);
}

// --- bringing bodies in line ----------------------------------------------------------------

void OdePhysics::set_in_sim(Entry& e, bool on) {
    e.in_sim = on;
    if (on) {
        dGeomEnable(e.geom);
        if (e.body) dBodyEnable(e.body);
    } else {
        dGeomDisable(e.geom);
        if (e.body) dBodyDisable(e.body);
    }
}

void OdePhysics::bring_in_line(World& world, double dt) {
    for (std::uint32_t i = 0; i < slots_.size(); ++i) {
        Entry& e = slots_[i];
        if (!e.seq) continue;
        if (!world.alive(e.object)) {
            release(e, i);
            continue;
        }
        e.touched = false;
        const bool active = world.active_in_hierarchy(e.object);
        if (active != e.in_sim) set_in_sim(e, active);
        if (!active) continue;

        const Vec3 p = world.position(e.object);
        const Quat r = world.rotation(e.object);
        const bool moved = !(p == e.pos) || !(r == e.rot);
        switch (e.kind) {
        case Kind::Dynamic: {
            auto* rb = static_cast<RigidBody*>(e.component);
            if (moved) {  // the scene moved it: it goes there, keeping its velocity
                dQuaternion q;
                to_ode(e.axis_y ? r * kAxisTurn : r, q);
                dBodySetPosition(e.body, p.x, p.y, p.z);
                dBodySetQuaternion(e.body, q);
                dBodyEnable(e.body);
                e.pos = p;
                e.rot = r;
            }
            const Vec3 f = rb->pending_force, j = rb->pending_impulse;
            if (!(f == Vec3{})) {
                dBodyAddForce(e.body, f.x, f.y, f.z);
                dBodyEnable(e.body);
                rb->pending_force = {};
            }
            if (!(j == Vec3{})) {
                dMass m;
                dBodyGetMass(e.body, &m);
                const dReal* v = dBodyGetLinearVel(e.body);
                dBodySetLinearVel(e.body, v[0] + j.x / m.mass, v[1] + j.y / m.mass, v[2] + j.z / m.mass);
                dBodyEnable(e.body);
                rb->pending_impulse = {};
            }
            break;
        }
        case Kind::Kinematic: {
            auto* rb = static_cast<RigidBody*>(e.component);
            rb->pending_force = rb->pending_impulse = {};
            e.moving = moved;
            if (!moved) {
                dBodySetLinearVel(e.body, 0, 0, 0);
                dBodySetAngularVel(e.body, 0, 0, 0);
                break;
            }
            const dReal* at = dBodyGetPosition(e.body);
            dBodySetLinearVel(e.body, (p.x - at[0]) / dt, (p.y - at[1]) / dt, (p.z - at[2]) / dt);
            // The turn from the current to the target rotation, as an angular velocity.
            const Quat target = e.axis_y ? r * kAxisTurn : r;
            Quat d = normalized(target) * to_quat(dBodyGetQuaternion(e.body)).conjugate();
            if (d.w < 0) d = {-d.w, -d.x, -d.y, -d.z};
            const double s = std::sqrt(double(d.x) * d.x + double(d.y) * d.y + double(d.z) * d.z);
            const double k = s > 1e-12 ? 2.0 * std::atan2(s, double(d.w)) / (s * dt) : 2.0 / dt;
            dBodySetAngularVel(e.body, d.x * k, d.y * k, d.z * k);
            e.pos = p;
            e.rot = r;
            break;
        }
        case Kind::Static:
        case Kind::Trigger: {
            if (e.kind == Kind::Trigger) {
                const Vec3 s = static_cast<TriggerVolume*>(e.component)->size;
                if (!(s == e.size)) {
                    e.size = s;
                    dGeomBoxSetLengths(e.geom, positive(s.x, 1e-3f), positive(s.y, 1e-3f),
                                       positive(s.z, 1e-3f));
                }
            }
            if (moved) {
                dQuaternion q;
                to_ode(e.axis_y ? r * kAxisTurn : r, q);
                dGeomSetPosition(e.geom, p.x, p.y, p.z);
                dGeomSetQuaternion(e.geom, q);
                e.pos = p;
                e.rot = r;
            }
            break;
        }
        }
    }
}

// --- collision ------------------------------------------------------------------------------

void OdePhysics::collide() {
    stats_.contacts = 0;
    overlaps_.clear();
    dSpaceCollide(space_, this, &OdePhysics::near_callback);
}

void OdePhysics::near_callback(void* self, dGeomID a, dGeomID b) {
    static_cast<OdePhysics*>(self)->on_pair(a, b);
}

void OdePhysics::on_pair(dGeomID a, dGeomID b) {
    Entry& ea = entry_of(a);
    Entry& eb = entry_of(b);
    if (ea.kind == Kind::Trigger || eb.kind == Kind::Trigger) {
        const bool a_is_volume = ea.kind == Kind::Trigger;
        Entry& v = a_is_volume ? ea : eb;
        Entry& o = a_is_volume ? eb : ea;
        if (o.kind == Kind::Trigger || o.kind == Kind::Static) return;
        dContactGeom probe;
        if (dCollide(a, b, 1, &probe, sizeof probe) <= 0) return;
        const auto slot = [this](const Entry& e) { return static_cast<std::uint32_t>(&e - slots_.data()); };
        overlaps_.push_back({v.seq, o.seq, slot(v), slot(o)});
        return;
    }
    // A pair with nothing awake or moving in it cannot change anything.
    const auto stirring = [](const Entry& e) {
        if (e.kind == Kind::Kinematic) return e.moving;
        return e.kind == Kind::Dynamic && dBodyIsEnabled(e.body) != 0;
    };
    if (!stirring(ea) && !stirring(eb)) return;
    const int n = add_contacts(world_, contacts_, settings_, a, b, ea.body, eb.body, ea.friction,
                               eb.friction, ea.restitution, eb.restitution);
    if (n > 0) {
        ea.touched = eb.touched = true;
        stats_.contacts += n;
    }
}

// --- writing back ---------------------------------------------------------------------------

void OdePhysics::write_back(World& world) {
    int dynamic = 0, awake = 0;
    for (Entry& e : slots_) {
        if (!e.seq || !e.in_sim || !e.body) continue;
        if (e.kind == Kind::Kinematic) {
            // Land exactly on the object's pose: no drift from integrating the turn.
            dQuaternion q;
            to_ode(e.axis_y ? e.rot * kAxisTurn : e.rot, q);
            dBodySetPosition(e.body, e.pos.x, e.pos.y, e.pos.z);
            dBodySetQuaternion(e.body, q);
            continue;
        }
        ++dynamic;
        const bool enabled = dBodyIsEnabled(e.body) != 0;
        awake += enabled;
        // A sleeper that no joint reached this step has not moved.
        if (!enabled && !e.touched) continue;
        const dReal* p = dBodyGetPosition(e.body);
        const Quat q = to_quat(dBodyGetQuaternion(e.body));
        e.pos = {static_cast<float>(p[0]), static_cast<float>(p[1]), static_cast<float>(p[2])};
        e.rot = e.axis_y ? q * kAxisTurn.conjugate() : q;
        world.set_position(e.object, e.pos);
        world.set_rotation(e.object, e.rot);
        // Read back what the object holds (a parent's transform may round it).
        e.pos = world.position(e.object);
        e.rot = world.rotation(e.object);
    }
    stats_.dynamic = dynamic;
    stats_.awake = awake;
}

// --- trigger entries ------------------------------------------------------------------------

void OdePhysics::report(std::vector<TriggerEntry>& entries) {
    const auto order = [](const Overlap& x, const Overlap& y) {
        return x.volume_seq != y.volume_seq ? x.volume_seq < y.volume_seq : x.body_seq < y.body_seq;
    };
    std::sort(overlaps_.begin(), overlaps_.end(), order);
    overlaps_.erase(std::unique(overlaps_.begin(), overlaps_.end(),
                                [](const Overlap& x, const Overlap& y) {
                                    return x.volume_seq == y.volume_seq && x.body_seq == y.body_seq;
                                }),
                    overlaps_.end());
    auto was = inside_.begin();
    for (const Overlap& o : overlaps_) {
        while (was != inside_.end() && order(*was, o)) ++was;
        const bool known = was != inside_.end() && was->volume_seq == o.volume_seq && was->body_seq == o.body_seq;
        if (!known) entries.push_back({slots_[o.volume_slot].object, slots_[o.body_slot].object});
    }
    inside_.swap(overlaps_);
    stats_.overlaps = static_cast<int>(inside_.size());
}

}  // namespace sufia
