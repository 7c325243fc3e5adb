#include "runtime/physics/OdeRules.h"

#include <algorithm>
#include <cmath>
#include <utility>

namespace sufia {

namespace {

constexpr int kMaxContacts = 8;

std::uint32_t index_of(dGeomID g) {
    return static_cast<std::uint32_t>(reinterpret_cast<std::uintptr_t>(dGeomGetData(g))) - 1;
}

double distance2(const dReal* p, const dReal* q) {
    const double x = p[0] - q[0], y = p[1] - q[1], z = p[2] - q[2];
    return x * x + y * y + z * z;
}

// Keeps `keep` of the n contacts, spread as wide as they go: the deepest first, then each
// time the one farthest from those already kept.
int spread(dContact* c, int n, int keep) {
    if (n <= keep) return n;
    int deepest = 0;
    for (int i = 1; i < n; ++i)
        if (c[i].geom.depth > c[deepest].geom.depth) deepest = i;
    std::swap(c[0], c[deepest]);
    double nearest[kMaxContacts];
    for (int i = 1; i < n; ++i) nearest[i] = distance2(c[i].geom.pos, c[0].geom.pos);
    for (int k = 1; k < keep; ++k) {
        int best = k;
        for (int i = k + 1; i < n; ++i)
            if (nearest[i] > nearest[best]) best = i;
        std::swap(c[k], c[best]);
        std::swap(nearest[k], nearest[best]);
        for (int i = k + 1; i < n; ++i)
            nearest[i] = std::min(nearest[i], distance2(c[i].geom.pos, c[k].geom.pos));
    }
    return keep;
}

// In the solver this step: an awake dynamic body or a moving kinematic one.
bool stirring(const OdeBody& b) {
    return b.kind == OdeBody::Kind::Dynamic ? !b.asleep : b.kind == OdeBody::Kind::Kinematic && b.moving;
}
bool sleeper(const OdeBody& b) { return b.kind == OdeBody::Kind::Dynamic && b.asleep; }

double speed_at(const OdeBody& b, const dReal* at) {
    if (!b.body) return 0;
    dVector3 v;
    dBodyGetPointVel(b.body, at[0], at[1], at[2], v);
    return std::sqrt(v[0] * v[0] + v[1] * v[1] + v[2] * v[2]);
}

struct Around {
    dGeomID self;
    std::vector<OdeBody>* table;
};

void wake_callback(void* data, dGeomID a, dGeomID b) {
    auto* around = static_cast<Around*>(data);
    for (dGeomID g : {a, b}) {
        if (g == around->self) continue;
        OdeBody& o = (*around->table)[index_of(g)];
        if (sleeper(o)) wake(o);
    }
}

}  // namespace

void apply_settings(dWorldID world, const OdeSettings& s) {
    dWorldSetGravity(world, 0, -s.gravity, 0);
    dWorldSetQuickStepNumIterations(world, std::max(1, s.iterations));
    dWorldSetERP(world, s.erp);
    dWorldSetCFM(world, s.cfm);
    dWorldSetContactSurfaceLayer(world, s.surface_layer);
    dWorldSetContactMaxCorrectingVel(world, s.max_correcting_vel);
    dWorldSetAutoDisableFlag(world, 0);
}

dSpaceID create_space(const OdeSettings& s) {
    if (s.sweep_space) return dSweepAndPruneSpaceCreate(nullptr, dSAP_AXES_XZY);
    dSpaceID space = dHashSpaceCreate(nullptr);
    dHashSpaceSetLevels(space, s.hash_min_level, s.hash_max_level);
    return space;
}

void quick_step(dWorldID world, double dt, unsigned long& seed) {
    dRandSetSeed(seed);
    dWorldQuickStep(world, dt);
    seed = dRandGetSeed();
}

double damping_per_step(double lost_per_second, double dt) {
    const double keep = std::clamp(1.0 - lost_per_second, 0.0, 1.0);
    return std::clamp(1.0 - std::pow(keep, dt), 0.0, 1.0);
}

void wake(OdeBody& b) {
    if (!b.asleep) return;
    b.asleep = false;
    b.idle = 0;
    b.stepped = true;
    dBodyEnable(b.body);
}

void wake_around(dSpaceID space, dGeomID g, std::vector<OdeBody>& table) {
    Around around{g, &table};
    dSpaceCollide2(g, reinterpret_cast<dGeomID>(space), &around, &wake_callback);
}

// --- contacts -------------------------------------------------------------------------------

void OdeContacts::collide(dWorldID world, dJointGroupID group, const OdeSettings& s, std::vector<OdeBody>& table,
                          std::vector<OdeOverlap>& hits) {
    world_ = world;
    group_ = group;
    settings_ = &s;
    table_ = &table;
    hits_ = &hits;
    contacts_ = 0;
    deepest_ = 0;
    deep_ = 0;
    deferred_.clear();
    bounds_.clear();
    for (std::uint32_t row = 0; row < table.size(); ++row) {
        OdeBody& b = table[row];
        b.touched = false;
        b.stepped = b.kind == OdeBody::Kind::Dynamic && !b.off && !b.asleep;
        if (!b.geom || b.off) continue;
        dReal box[6];
        dGeomGetAABB(b.geom, box);
        bounds_.push_back({{box[0], box[2], box[4]}, {box[1], box[3], box[5]}, row, b.kind == OdeBody::Kind::Dynamic});
    }
    std::sort(bounds_.begin(), bounds_.end(), [](const Bounds& x, const Bounds& y) {
        return x.lo[2] != y.lo[2] ? x.lo[2] < y.lo[2] : x.row < y.row;
    });
    // Every pair with a dynamic side whose boxes overlap (what ODE's categories let through).
    for (std::size_t i = 0; i < bounds_.size(); ++i) {
        const Bounds& p = bounds_[i];
        for (std::size_t j = i + 1; j < bounds_.size() && bounds_[j].lo[2] <= p.hi[2]; ++j) {
            const Bounds& q = bounds_[j];
            if (!p.dynamic && !q.dynamic) continue;
            if (q.lo[0] > p.hi[0] || p.lo[0] > q.hi[0] || q.lo[1] > p.hi[1] || p.lo[1] > q.hi[1]) continue;
            pair(table[p.row].geom, table[q.row].geom, false);
        }
    }
    // Pairs met while both sides rested: one may have been woken since.
    for (std::size_t i = 0; i + 1 < deferred_.size(); i += 2) pair(deferred_[i], deferred_[i + 1], true);
}

void OdeContacts::pair(dGeomID a, dGeomID b, bool deferred) {
    OdeBody& ba = (*table_)[index_of(a)];
    OdeBody& bb = (*table_)[index_of(b)];
    if (ba.kind == OdeBody::Kind::Volume || bb.kind == OdeBody::Kind::Volume) {
        const bool a_volume = ba.kind == OdeBody::Kind::Volume;
        const OdeBody& other = a_volume ? bb : ba;
        if (other.kind != OdeBody::Kind::Dynamic) return;
        dContactGeom probe;
        if (dCollide(a, b, 1, &probe, sizeof probe) <= 0) return;
        hits_->push_back(a_volume ? OdeOverlap{index_of(a), index_of(b)} : OdeOverlap{index_of(b), index_of(a)});
        return;
    }
    if (!stirring(ba) && !stirring(bb)) {
        if (!deferred && (sleeper(ba) || sleeper(bb))) {
            deferred_.push_back(a);
            deferred_.push_back(b);
        }
        return;
    }

    dContact c[kMaxContacts];
    const int found = dCollide(a, b, kMaxContacts, &c[0].geom, sizeof(dContact));
    if (found <= 0) return;
    const int n = spread(c, found, std::clamp(settings_->max_contacts, 1, kMaxContacts));
    // A sleeper touched by something stirring: woken by a moving kinematic body or a fast
    // enough touch (not from the second look: no chains of wakes within one step).
    for (auto [s, o] : {std::pair<OdeBody*, OdeBody*>{&ba, &bb}, {&bb, &ba}}) {
        if (deferred || !sleeper(*s)) continue;
        const bool push = o->kind == OdeBody::Kind::Kinematic ? o->moving
                                                              : speed_at(*o, c[0].geom.pos) >= settings_->wake_speed;
        if (push) wake(*s);
    }
    // Sleepers stay out of the solver: their side of the contact is the world.
    const dBodyID body_a = sleeper(ba) ? nullptr : ba.body;
    const dBodyID body_b = sleeper(bb) ? nullptr : bb.body;
    if (!body_a && !body_b) return;
    const double mu = std::sqrt(std::max(0.f, ba.friction) * std::max(0.f, bb.friction));
    const double bounce = std::clamp(std::max(ba.restitution, bb.restitution), 0.f, 1.f);
    for (int i = 0; i < n; ++i) {
        c[i].surface.mode = dContactApprox1 | (bounce > 0 ? dContactBounce : 0);
        c[i].surface.mu = mu;
        c[i].surface.bounce = bounce;
        c[i].surface.bounce_vel = settings_->bounce_vel;
        dJointAttach(dJointCreateContact(world_, group_, &c[i]), body_a, body_b);
    }
    ba.touched = bb.touched = true;
    contacts_ += n;
    deepest_ = std::max(deepest_, c[0].geom.depth);
    deep_ += c[0].geom.depth > 0.08;

}

// --- sleep ----------------------------------------------------------------------------------

void add_velocity(dBodyID body, double dx, double dy, double dz, const OdeSettings& s) {
    const dReal* v = dBodyGetLinearVel(body);
    double x = v[0] + dx, y = v[1] + dy, z = v[2] + dz;
    const double speed = std::sqrt(x * x + y * y + z * z);
    if (speed > s.max_speed) {
        const double k = s.max_speed / speed;
        x *= k;
        y *= k;
        z *= k;
    }
    dBodySetLinearVel(body, x, y, z);
}

int settle(std::vector<OdeBody>& table, const OdeSettings& s) {
    const double cap2 = s.max_speed * s.max_speed;
    const double far2 = s.sleep_distance * s.sleep_distance;
    const double turned = std::cos(0.5 * s.sleep_turn);  // |q . rest| below this: turned too far
    int awake = 0;
    for (OdeBody& b : table) {
        if (b.kind != OdeBody::Kind::Dynamic || b.off || b.asleep) continue;
        const dReal* v = dBodyGetLinearVel(b.body);
        if (v[0] * v[0] + v[1] * v[1] + v[2] * v[2] > cap2) add_velocity(b.body, 0, 0, 0, s);
        ++awake;
        if (!s.sleep) continue;
        if (!b.touched) {  // in the air: never put to sleep there
            b.idle = 0;
            continue;
        }
        const dReal* p = dBodyGetPosition(b.body);
        const dReal* q = dBodyGetQuaternion(b.body);
        const double dx = p[0] - b.rest[0], dy = p[1] - b.rest[1], dz = p[2] - b.rest[2];
        const double dot = q[0] * b.rest[3] + q[1] * b.rest[4] + q[2] * b.rest[5] + q[3] * b.rest[6];
        if (b.idle == 0 || dx * dx + dy * dy + dz * dz > far2 || std::fabs(dot) < turned) {
            for (int i = 0; i < 3; ++i) b.rest[i] = static_cast<float>(p[i]);
            for (int i = 0; i < 4; ++i) b.rest[3 + i] = static_cast<float>(q[i]);
            b.idle = 1;
            continue;
        }
        if (++b.idle > s.sleep_steps) {
            b.asleep = true;
            dBodySetLinearVel(b.body, 0, 0, 0);
            dBodySetAngularVel(b.body, 0, 0, 0);
            dBodyDisable(b.body);
            --awake;
        }
    }
    return awake;
}

}  // namespace sufia
