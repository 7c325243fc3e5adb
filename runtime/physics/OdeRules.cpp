#include "runtime/physics/OdeRules.h"

#include "engine/Deterministic.h"
#include "runtime/physics/CylinderBoxContacts.h"
#include "runtime/physics/StepBounds.h"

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
        for (int i = k + 1; i < n; ++i) nearest[i] = std::min(nearest[i], distance2(c[i].geom.pos, c[k].geom.pos));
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
    dWorldSetQuickStepW(world, s.over_relaxation);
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

void quick_step(dWorldID world, double dt, unsigned long& seed, const OdeSettings& s, int in_solver) {
    dWorldSetQuickStepNumIterations(world, std::max(1, in_solver > s.busy_awake ? s.busy_iterations : s.iterations));
    dRandSetSeed(seed);
    dWorldQuickStep(world, dt);
    seed = dRandGetSeed();
}

double damping_per_step(double lost_per_second, double dt) {
    const double keep = std::clamp(1.0 - lost_per_second, 0.0, 1.0);
    return std::clamp(1.0 - det::pow(keep, dt), 0.0, 1.0);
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
    tests_ = 0;
    passed_over_ = 0;
    deepest_ = 0;
    deep_ = 0;
    deferred_.clear();
    order_.clear();
    rows_.clear();
    boxes_.clear();
    for (std::uint32_t row = 0; row < table.size(); ++row) {
        OdeBody& b = table[row];
        b.touched = false;
        b.stepped = b.kind == OdeBody::Kind::Dynamic && !b.off && !b.asleep;
        if (!b.geom || b.off) continue;
        dReal box[6];
        dGeomGetAABB(b.geom, box);
        const int cls = dGeomGetClass(b.geom);
        if (class_.size() < table.size()) {
            class_.resize(table.size());
            cylinders_.resize(table.size());
            blocks_.resize(table.size());
        }
        class_[row] = cls;
        if (cls == dCylinderClass) cylinders_[row] = contact::read_cylinder(b.geom);
        else if (cls == dBoxClass) blocks_[row] = contact::read_block(b.geom);
        order_.push_back({box[4], static_cast<std::uint32_t>(rows_.size())});
        rows_.push_back(row);
        boxes_.push_back({box[0], box[1], box[2], box[3], box[5]});
    }
    // In the order of the boxes' near ends, then rows (the pass index follows the row).
    std::sort(order_.begin(), order_.end(),
              [](const Near& x, const Near& y) { return x.z != y.z ? x.z < y.z : x.at < y.at; });
    const std::size_t n = order_.size();
    sorted_.resize(n);
    for (std::size_t i = 0; i < n; ++i) {
        const Box& b = boxes_[order_[i].at];
        const std::uint32_t row = rows_[order_[i].at];
        sorted_[i] = {order_[i].z, b.hi_z, b.lo_x, b.hi_x,
                      b.lo_y,      b.hi_y, row,    table[row].kind == OdeBody::Kind::Dynamic};
    }
    // Every pair with a dynamic side whose boxes overlap (what ODE's categories let through).
    // The boxes lie in one array in sweep order, so the scan along z stays in the cache.
    for (std::size_t i = 0; i < n; ++i) {
        const Swept& p = sorted_[i];
        for (std::size_t j = i + 1; j < n && sorted_[j].lo_z <= p.hi_z; ++j) {
            const Swept& q = sorted_[j];
            // One branch, taken for about one candidate in ten: the tests combine without jumps.
            const bool meet = (p.dynamic | q.dynamic) & (q.lo_x <= p.hi_x) & (p.lo_x <= q.hi_x) & (q.lo_y <= p.hi_y) &
                              (p.lo_y <= q.hi_y);
            if (meet) pair(p.row, q.row, false);
        }
    }
    // Pairs met while both sides rested: one may have been woken since.
    for (std::size_t i = 0; i + 1 < deferred_.size(); i += 2) pair(deferred_[i], deferred_[i + 1], true);
    in_solver_ = 0;
    for (const OdeBody& b : table) in_solver_ += b.stepped;
}

void OdeContacts::pair(std::uint32_t row_a, std::uint32_t row_b, bool deferred) {
    OdeBody& ba = (*table_)[row_a];
    OdeBody& bb = (*table_)[row_b];
    if (ba.kind == OdeBody::Kind::Volume || bb.kind == OdeBody::Kind::Volume) {
        const bool a_volume = ba.kind == OdeBody::Kind::Volume;
        const OdeBody& other = a_volume ? bb : ba;
        if (other.kind != OdeBody::Kind::Dynamic) return;
        if (!overlaps(a_volume ? row_a : row_b, a_volume ? row_b : row_a)) return;
        hits_->push_back(a_volume ? OdeOverlap{row_a, row_b} : OdeOverlap{row_b, row_a});
        return;
    }
    if (!stirring(ba) && !stirring(bb)) {
        if (!deferred && (sleeper(ba) || sleeper(bb))) {
            deferred_.push_back(row_a);
            deferred_.push_back(row_b);
        }
        return;
    }

    // The step's bounds (StepBounds.h): past them a pair waits for the next step.
    if (tests_ >= kMaxStepTests || contacts_ >= kMaxStepContacts) {
        ++passed_over_;
        return;
    }
    ++tests_;
    dContact c[kMaxContacts];
    const int found = narrow(row_a, row_b, c);
    if (found <= 0) return;
    const int n = std::min(spread(c, found, std::clamp(settings_->max_contacts, 1, kMaxContacts)),
                           kMaxStepContacts - contacts_);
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
    // The first points are spread widest (spread): friction on those alone holds the pair as
    // well against sliding and turning, at fewer rows for the solver.
    const int rubbing = std::clamp(settings_->friction_points, 1, n);
    const double grip = rubbing < n ? mu * n / rubbing : mu;
    for (int i = 0; i < n; ++i) {
        c[i].surface.mode = dContactApprox1 | (bounce > 0 ? dContactBounce : 0);
        c[i].surface.mu = i < rubbing ? grip : 0;
        c[i].surface.bounce = bounce;
        c[i].surface.bounce_vel = settings_->bounce_vel;
        dJointAttach(dJointCreateContact(world_, group_, &c[i]), body_a, body_b);
    }
    ba.touched = bb.touched = true;
    contacts_ += n;
    deepest_ = std::max(deepest_, c[0].geom.depth);
    deep_ += c[0].geom.depth > 0.08;
}

namespace {

// What ODE's dCollide does for a pair its table lists the other way round: the test on (b, a),
// its normals turned back.
void turn_back(dContact* c, int n) {
    for (int i = 0; i < n; ++i) {
        dContactGeom& g = c[i].geom;
        for (int k = 0; k < 3; ++k) g.normal[k] = -g.normal[k];
        std::swap(g.g1, g.g2);
        std::swap(g.side1, g.side2);
    }
}

}  // namespace

int OdeContacts::narrow(std::uint32_t row_a, std::uint32_t row_b, dContact* c) const {
    const dGeomID a = (*table_)[row_a].geom, b = (*table_)[row_b].geom;
    const int ca = class_[row_a], cb = class_[row_b];
    // Coins with coins and boxes go straight to their tests, on the shapes read for this pass.
    // A coin pair is tested as (b, a) and its normals turned back, as the runs were first made
    // through ODE's table, where an override for one class pair is listed both ways and
    // dCollide takes its reversed entry.
    int n = -1;
    if (ca == dCylinderClass && cb == dCylinderClass) {
        n = settings_->coin_pairs(cylinders_[row_b], cylinders_[row_a], b, a, kMaxContacts, &c[0].geom, sizeof(dContact));
        turn_back(c, n);
    } else if (ca == dCylinderClass && cb == dBoxClass) {
        n = settings_->coin_boxes(cylinders_[row_a], blocks_[row_b], a, b, kMaxContacts, &c[0].geom, sizeof(dContact));
    } else if (ca == dBoxClass && cb == dCylinderClass) {
        n = settings_->coin_boxes(cylinders_[row_b], blocks_[row_a], b, a, kMaxContacts, &c[0].geom, sizeof(dContact));
        turn_back(c, n);
    }
    return n >= 0 ? n : dCollide(a, b, kMaxContacts, &c[0].geom, sizeof(dContact));
}

bool OdeContacts::overlaps(std::uint32_t volume, std::uint32_t body) const {
    const dGeomID v = (*table_)[volume].geom, g = (*table_)[body].geom;
    dContactGeom probe;
    if (class_[volume] == dBoxClass && class_[body] == dCylinderClass)
        return settings_->coin_boxes(cylinders_[body], blocks_[volume], g, v, 1, &probe, sizeof probe) > 0;
    return dCollide(v, g, 1, &probe, sizeof probe) > 0;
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
    const double turned = det::cos(0.5 * s.sleep_turn);  // |q . rest| below this: turned too far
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
