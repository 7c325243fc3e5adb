/*
 * Runs the same coin-pusher scenario in two ways, through the full engine and on bare ODE, behind
 * one FieldRun interface so their counts and times can be compared. Both take their coins from
 * scheduled_drops, which depends on the step number and the coins on the field, then advance
 * physics by one 1/60 s step and count coins that reach a front, side or pocket volume. The engine
 * run leaves removal to trigger behaviours; the raw run keeps its own slot table and removes taken
 * coins at the start of the next step.
 */
#include "bench/FieldScenario.h"

#include <algorithm>
#include <cmath>
#include <cstdint>

#include "bench/CpuClock.h"
#include "engine/Engine.h"
#include "runtime/physics/OdePhysics.h"
#include "runtime/physics/CylinderContacts.h"
#include "runtime/physics/OdeLibm.h"

namespace sufia {

namespace {

constexpr int kFrameRate = 60;
constexpr double kDt = 1.0 / kFrameRate;

// Looks a drop point up by name; an unknown name gives a default Drop, not an error.
Drop marker(const PusherFieldLayout& l, const char* name) {
    for (const FieldMarker& m : pusher_field_markers(l))
        if (m.name == name) return {m.position, m.rotation, {}};
    return {};
}

}  // namespace

void scheduled_drops(const PusherFieldLayout& l, const Schedule& s, int step, int on_field, std::vector<Drop>& out) {
    out.clear();
    if (s.recorded) {
        // A recorded schedule replaces the other sources. It must be sorted by step, since the
        // binary search finds the first drop of this step and the loop stops at the first later
        // one.
        const auto from = std::lower_bound(s.recorded->begin(), s.recorded->end(), step,
                                           [](const Drop& d, int at) { return d.step < at; });
        for (auto d = from; d != s.recorded->end() && d->step == step; ++d) out.push_back(*d);
        return;
    }
    // Steps count from 0, so the ticks fall on steps 11, 23, 35 and so on.
    const bool tick = (step + 1) % 12 == 0;  // every 0.2 s
    if (s.payout && tick)
        for (const char* m : {"BronPoint", "BronPoint1", "BronPoint2"}) out.push_back(marker(l, m));
    // Waves of three, 6 steps apart, with the wave count rounded up: a spurt of 7 gives (7 + 2) /
    // 3 = 3 waves at +0, +6 and +12 steps, 9 coins in all.
    if (s.spurt > 0 && step >= s.spurt_at_step && (step - s.spurt_at_step) % 6 == 0 &&
        (step - s.spurt_at_step) / 6 < (s.spurt + 2) / 3)
        for (const char* m : {"TakaraPoint1", "TakaraPoint2", "TakaraPoint3"}) out.push_back(marker(l, m));
    if (s.hold > 0 && tick && on_field < s.hold) {
        // Spread over the open field in front of the pusher, above the pile.
        const int n = std::min(25, s.hold - on_field);
        const float z0 = l.face_back + l.stroke + 0.6f, z1 = l.front - 0.6f;
        const float hw = 0.5f * l.width - 0.6f;
        constexpr int kCols = 6, kRows = 5;
        for (int k = 0; k < n; ++k) {
            // The first spot moves on by 7 each tick: 0 at step 11, 7 at step 23. As 7 and 30
            // share no factor, each spot gets its turn as the first before the cycle repeats, and
            // with at most 25 coins for 30 spots no two of a tick share one.
            const int spot = (step / 12 * 7 + k) % (kCols * kRows);
            // Columns run from -hw to hw and rows from z0 to z1. Spot 8 is column 2, row 1: x =
            // -hw + 2 * hw * 2 / 5 = -0.2 * hw, and z is a quarter of the way to z1.
            const float x = -hw + 2 * hw * static_cast<float>(spot % kCols) / (kCols - 1);
            const float z = z0 + (z1 - z0) * static_cast<float>(spot / kCols) / (kRows - 1);
            out.push_back({{x, 3.0f + 0.2f * static_cast<float>(k / (kCols * kRows)), z}, Quat{}, {}});
        }
    }
}

// --- through the engine -----------------------------------------------------------------------

namespace {

// Takes every coin that enters its volume, counting it.
class Collector : public Behaviour<Collector> {
public:
    long* count = nullptr;  // = none; set by the run
    void on_trigger_enter(Object other) override {
        if (other.tag() != "COIN") return;
        destroy(other);
        if (count) ++*count;
    }
};

// Its collectors hold pointers into counts_, so a run must stay where it was built and not be
// copied or moved.
class EngineRun final : public FieldRun {
public:
    EngineRun(const PusherFieldLayout& l, const OdeSettings& ode, const Schedule& s)
        : layout_(l), schedule_(s), physics_(ode) {
        engine_.set_physics(&physics_);
        engine_.build([&] {
            coin_ = make_coin_template(layout_);
            field_ = build_pusher_field(coin_, layout_);
            field_.front_volume.add<Collector>().count = &counts_.front;
            field_.side_volume_left.add<Collector>().count = &counts_.side;
            field_.side_volume_right.add<Collector>().count = &counts_.side;
            field_.pocket_volume_left.add<Collector>().count = &counts_.pocket;
            field_.pocket_volume_right.add<Collector>().count = &counts_.pocket;
        });
        // The starting pile counts as dropped, so the total covers coins that no schedule added.
        counts_.dropped = static_cast<long>(field_.pile.size());
    }

    void step() override {
        // The coin count is read before this step's coins are cloned in.
        scheduled_drops(layout_, schedule_, step_, physics_.stats().dynamic, drops_);
        for (const Drop& d : drops_) {
            Object c = engine_.world().clone_tree(coin_, d.position, d.rotation);
            auto* body = c.get<RigidBody>();
            // The force is relative to the coin, so the drop's rotation aims the throw along the
            // coin's own z.
            if (schedule_.throw_speed > 0) body->add_relative_force({0, 0, schedule_.throw_speed}, ForceMode::Impulse);
            // push is a change of velocity, so it is multiplied by mass to make an impulse: push 3
            // on mass 2 adds 6. It is added to what is pending, not put in its place.
            body->pending_impulse = body->pending_impulse + d.push * body->mass;
        }
        counts_.dropped += static_cast<long>(drops_.size());
        engine_.step_frame();
        ++step_;
    }

    FieldCounts counts() const override {
        // counts_ holds the running totals; the values of the moment are filled in from the
        // physics stats on a copy.
        FieldCounts c = counts_;
        c.on_field = physics_.stats().dynamic;
        c.awake = physics_.stats().awake;
        c.contacts = physics_.stats().contacts;
        c.deepest = physics_.stats().deepest;
        c.deep = physics_.stats().deep;
        return c;
    }

    double physics_ms() const override { return static_cast<double>(physics_.stats().physics_ns) / 1e6; }

    std::vector<Coin> coins() const override {
        std::vector<Coin> out;
        for (Object o : const_cast<Engine&>(engine_).world().find_tagged("COIN"))
            out.push_back({o.position(), physics_.awake(o)});
        return out;
    }

private:
    PusherFieldLayout layout_;
    Schedule schedule_;
    Engine engine_{EngineConfig{1, kFrameRate}};
    OdePhysics physics_;
    PusherField field_;
    Object coin_;
    FieldCounts counts_;
    std::vector<Drop> drops_;
    int step_ = 0;
};

// --- on raw ODE -----------------------------------------------------------------------------

class RawRun final : public FieldRun {
public:
    RawRun(const PusherFieldLayout& l, const OdeSettings& ode, const Schedule& s)
        : layout_(l), ode_(ode), schedule_(s) {
        ode_libm_check();  // ODE's maths the same as the engine's (runtime/physics/OdeLibm.cpp)
        // ODE must be started before anything is created in it. The data is allocated for the
        // calling thread, so the run is meant to be stepped on the thread that built it.
        dInitODE2(0);
        dAllocateODEDataForThread(dAllocateMaskAll);
        world_ = dWorldCreate();
        space_ = create_space(ode_);
        group_ = dJointGroupCreate(0);
        apply_settings(world_, ode_);
        const RigidBody coin;  // the coin's defaults, as the engine's coins have them
        coin_friction_ = layout_.coin_friction;
        coin_restitution_ = coin.restitution;
        // ODE applies damping as a fraction per step, hence the conversion with kDt.
        lin_damp_ = damping_per_step(coin.linear_damping, kDt);
        ang_damp_ = damping_per_step(coin.angular_damping, kDt);
        for (const FieldBox& b : pusher_field_boxes(layout_)) {
            dGeomID g = dCreateBox(space_, b.size.x, b.size.y, b.size.z);
            dGeomSetPosition(g, b.center.x, b.center.y, b.center.z);
            const dQuaternion turn = {b.rotation.w, b.rotation.x, b.rotation.y, b.rotation.z};
            dGeomSetQuaternion(g, turn);
            OdeBody body;
            body.restitution = 0;  // as the field builder makes its solids
            unsigned category = 1;
            switch (b.kind) {
            case FieldBox::Solid:
            case FieldBox::PocketWall: break;
            case FieldBox::Pusher:
                body.kind = OdeBody::Kind::Kinematic;
                body.body = pusher_ = dBodyCreate(world_);
                dBodySetKinematic(pusher_);
                // Once attached, a geom takes its position from the body, so the body is put at
                // the box's center first.
                dBodySetPosition(pusher_, b.center.x, b.center.y, b.center.z);
                dGeomSetBody(g, pusher_);
                pusher_at_ = b.center;
                // The slot that place() will hand out below: no slot has been freed during
                // construction, so it appends at the table's end.
                pusher_slot_ = static_cast<std::uint32_t>(table_.size());
                category = 4;
                break;
            case FieldBox::FrontVolume:
            case FieldBox::SideVolume:
            case FieldBox::PocketVolume:
                body.kind = OdeBody::Kind::Volume;
                category = 8;
                break;
            }
            // Categories are 1 for solids, 2 for coins, 4 for the pusher and 8 for volumes. Field
            // pieces collide with bit 2 alone, so pusher against solid (4 & 2 and 1 & 2) gives 0
            // both ways and is skipped, while coins meet all four.
            dGeomSetCategoryBits(g, category);
            dGeomSetCollideBits(g, 2);
            // Pushed before place(), which adds a Solid entry only when kind_ is shorter than the
            // table; the other order would shift the kinds against their slots.
            kind_.push_back(b.kind);
            place(g, body);
        }
        for (const Vec3& p : pusher_field_pile(layout_)) add_coin(p, Quat{});
        counts_.dropped = static_cast<long>(coins_.size());
    }

    // Geoms point at bodies, so the space goes before the world, and ODE closes last.
    ~RawRun() override {
        dJointGroupDestroy(group_);
        dSpaceDestroy(space_);
        dWorldDestroy(world_);
        dCloseODE();
    }

    void step() override {
        // Coins that reached a volume in the last step leave the field.
        std::size_t keep = 0;
        // Compacts coins_ in place: 5, 7, 9 with 7 taken becomes 5, 9. keep never passes the read
        // position, so no unread slot is overwritten.
        for (std::uint32_t slot : coins_) {
            if (!taken_[slot]) {
                coins_[keep++] = slot;
                continue;
            }
            // Must come before the geom is destroyed, as the call uses it to find the neighbours;
            // coins asleep against this one need to move again once it is gone.
            wake_around(space_, geoms_[slot], table_);
            dGeomDestroy(geoms_[slot]);
            dBodyDestroy(table_[slot].body);
            table_[slot] = OdeBody{};
            // The emptied slot stays marked off until place() overwrites the whole entry for a new
            // coin.
            table_[slot].off = true;
            taken_[slot] = false;
            free_.push_back(slot);
        }
        coins_.resize(keep);

        // Taken coins are already out of coins_, so a hold schedule can replace them in this same
        // step.
        scheduled_drops(layout_, schedule_, step_, static_cast<int>(coins_.size()), drops_);
        for (const Drop& d : drops_) {
            add_coin(d.position, d.rotation);
            // The starting velocity is the throw along the turned z axis plus the push: no
            // rotation, speed 2 and push (0, 1, 0) give (0, 1, 2).
            const Vec3 v = d.rotation.rotate({0, 0, schedule_.throw_speed}) + d.push;
            // add_coin appends its slot, so back() is the coin just made.
            dBodySetLinearVel(table_[coins_.back()].body, v.x, v.y, v.z);
        }
        counts_.dropped += static_cast<long>(drops_.size());
        ++step_;
        // The pusher: the velocity that takes it to this step's pose, which is where its
        // animation put it in the frame before (as in the engine, where physics comes first).
        const std::int64_t clip_us = static_cast<std::int64_t>(step_ - 1) * 1'000'000 / kFrameRate;
        const float z = pusher_at_.z + pusher_keyed_offset(layout_, clip_us);
        const dReal* at = dBodyGetPosition(pusher_);
        // An exact comparison works here because the end of the last step set the body to the
        // computed z, so a resting pusher gives the same value again.
        table_[pusher_slot_].moving = z != at[2];
        // Distance over one step: 0.01 units to go gives 0.6 units per second. The velocity lets
        // contacts feel the pusher move, which setting its position alone would not do.
        dBodySetLinearVel(pusher_, 0, 0, (z - at[2]) / kDt);

        const double t0 = cpu_ms();
        hits_.clear();
        // Makes this step's contact joints in group_ and lists volume overlaps in hits_, so it has
        // to run before the solver; hits_ is cleared first to drop the last step's overlaps.
        contacts_pass_.collide(world_, group_, ode_, table_, hits_);
        const double t1 = cpu_ms();
        quick_step(world_, kDt, seed_, ode_, contacts_pass_.in_solver());
        counts_.solve_ms = cpu_ms() - t1;
        counts_.collide_ms = t1 - t0;
        // Contact joints serve for one step; left in the group, old contacts would act again in
        // the next solve.
        dJointGroupEmpty(group_);
        awake_ = settle(table_, ode_);
        // Covers settling and emptying the group too, so it is more than collide_ms and solve_ms
        // together account for.
        physics_ms_ = cpu_ms() - t0;
        // Puts the pusher exactly on its keyed pose, so rounding in the integration does not build
        // up over the run.
        dBodySetPosition(pusher_, pusher_at_.x, pusher_at_.y, z);
        for (const OdeOverlap& h : hits_) {
            // A coin can overlap more than one volume in a step; the first overlap listed decides
            // where it counts. It stays in coins_ and in on_field until the next step removes it.
            if (taken_[h.body]) continue;
            taken_[h.body] = true;
            const FieldBox::Kind k = kind_[h.volume];
            (k == FieldBox::FrontVolume ? counts_.front : k == FieldBox::SideVolume ? counts_.side : counts_.pocket)++;
        }
        for (std::uint32_t slot : coins_) {
            // Coins the solver did not step keep the position stored earlier.
            if (!table_[slot].stepped) continue;
            const dReal* p = dBodyGetPosition(table_[slot].body);
            pos_[slot] = {static_cast<float>(p[0]), static_cast<float>(p[1]), static_cast<float>(p[2])};
        }
    }

    FieldCounts counts() const override {
        FieldCounts c = counts_;
        c.on_field = static_cast<int>(coins_.size());
        c.awake = awake_;
        c.contacts = contacts_pass_.contacts();
        c.deepest = contacts_pass_.deepest();
        c.deep = contacts_pass_.deep();
        return c;
    }

    double physics_ms() const override { return physics_ms_; }

    std::vector<FieldRun::Coin> coins() const override {
        std::vector<FieldRun::Coin> out;
        for (std::uint32_t slot : coins_) {
            const dReal* v = dBodyGetLinearVel(table_[slot].body);
            const dReal* w = dBodyGetAngularVel(table_[slot].body);
            // Fills in linear and angular speed as well, which the engine run leaves at their
            // defaults.
            out.push_back({pos_[slot], !table_[slot].asleep,
                           static_cast<float>(std::sqrt(v[0] * v[0] + v[1] * v[1] + v[2] * v[2])),
                           static_cast<float>(std::sqrt(w[0] * w[0] + w[1] * w[1] + w[2] * w[2]))});
        }
        return out;
    }

private:
    // Gives a geom a slot, using the most recently freed one first; otherwise the per-slot arrays
    // grow together so that one index fits them all.
    std::uint32_t place(dGeomID g, const OdeBody& body) {
        std::uint32_t slot;
        if (!free_.empty()) {
            slot = free_.back();
            free_.pop_back();
        } else {
            slot = static_cast<std::uint32_t>(table_.size());
            table_.emplace_back();
            geoms_.emplace_back();
            pos_.emplace_back();
            taken_.push_back(false);
            if (kind_.size() < table_.size()) kind_.push_back(FieldBox::Solid);
        }
        table_[slot] = body;
        table_[slot].geom = g;
        geoms_[slot] = g;
        // Stored as slot + 1, so slot 0 becomes 1 and stays distinct from a geom whose data is
        // null.
        dGeomSetData(g, reinterpret_cast<void*>(static_cast<std::uintptr_t>(slot) + 1));
        return slot;
    }

    void add_coin(Vec3 p, Quat r) {
        OdeBody body;
        body.kind = OdeBody::Kind::Dynamic;
        body.friction = coin_friction_;
        body.restitution = coin_restitution_;
        body.body = dBodyCreate(world_);
        dGeomID g = dCreateCylinder(space_, 0.5 * layout_.coin_diameter, layout_.coin_height);
        dMass m;
        // A total mass of 1 about axis 3, which is z, the axis ODE cylinders lie along.
        dMassSetCylinderTotal(&m, 1.0, 3, 0.5 * layout_.coin_diameter, layout_.coin_height);
        dBodySetMass(body.body, &m);
        dGeomSetBody(g, body.body);
        dGeomSetCategoryBits(g, 2);
        dGeomSetCollideBits(g, 1 | 2 | 4 | 8);
        dBodySetLinearDamping(body.body, lin_damp_);
        dBodySetAngularDamping(body.body, ang_damp_);
        dBodySetPosition(body.body, p.x, p.y, p.z);
        // The cylinder's axis (body z) turned up to the coin's y, as the engine does.
        const Quat t = r * Quat{0.70710678f, -0.70710678f, 0, 0};
        dQuaternion q{t.w, t.x, t.y, t.z};
        dBodySetQuaternion(body.body, q);
        const std::uint32_t slot = place(g, body);
        // Gives the coin a position to report before its first step.
        pos_[slot] = p;
        coins_.push_back(slot);
    }

    PusherFieldLayout layout_;
    OdeSettings ode_;
    Schedule schedule_;
    dWorldID world_;
    dSpaceID space_;
    dJointGroupID group_;
    OdeContacts contacts_pass_;
    // table_, geoms_, pos_, taken_ and kind_ share one index, the slot. coins_ lists the slots of
    // coins on the field and free_ those to reuse; the field's own pieces are never freed, so
    // their slots stay fixed.
    std::vector<OdeBody> table_;
    std::vector<dGeomID> geoms_;
    std::vector<Vec3> pos_;
    std::vector<bool> taken_;
    std::vector<FieldBox::Kind> kind_;
    std::vector<std::uint32_t> free_, coins_;
    std::vector<OdeOverlap> hits_;
    dBodyID pusher_ = nullptr;
    std::uint32_t pusher_slot_ = 0;
    // The pusher's center as built; its keyed offset is added to this z at each step, not to the
    // current position.
    Vec3 pusher_at_;
    float coin_friction_, coin_restitution_;
    double lin_damp_, ang_damp_;
    std::vector<Drop> drops_;
    FieldCounts counts_;
    int awake_ = 0;
    int step_ = 0;
    unsigned long seed_ = 0;
    double physics_ms_ = 0;
};

}  // namespace

std::unique_ptr<FieldRun> make_engine_run(const PusherFieldLayout& l, const OdeSettings& ode, const Schedule& s) {
    return std::make_unique<EngineRun>(l, ode, s);
}

std::unique_ptr<FieldRun> make_raw_run(const PusherFieldLayout& l, const OdeSettings& ode, const Schedule& s) {
    return std::make_unique<RawRun>(l, ode, s);
}

}  // namespace sufia
