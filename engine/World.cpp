/*
 * Keeps the game's objects in a table of slots and names them by slot index and generation, so a
 * handle kept past its object's destruction reads as empty. Objects form trees through parent and
 * child indices; activity and world transforms are worked out by walking up those links on each
 * request. Objects own their components, while the start, update and physics lists hold raw
 * pointers to them. Destroying empties the slot at once but keeps the memory in a graveyard until
 * flush(), which prunes the start and update lists before freeing. Builds and clones hold back
 * activation hooks until all their objects exist.
 */
#include "engine/World.h"

#include <algorithm>
#include <functional>

#include "platform/Physics.h"

namespace sufia {

namespace {
const std::string kEmpty;

// Tested by dynamic_cast, so classes derived from these two count as well.
bool is_physics(const Component* c) {
    return dynamic_cast<const RigidBody*>(c) || dynamic_cast<const TriggerVolume*>(c);
}
}  // namespace

World::World() = default;

World::~World() {
    // Routine frames go first, while the components their locals may refer to still exist.
    scheduler_.kill_all();
    graveyard_.clear();
    slots_.clear();
}

// --- objects and handles ------------------------------------------------------------------

World::Data* World::data(Object o) const {
    // The world is compared too, as the same index in another world names an unrelated object.
    if (o.world_ != this || o.index_ >= slots_.size()) return nullptr;
    const Slot& s = slots_[o.index_];
    // Say slot 5 is at generation 2 when its object is destroyed: the slot moves to 3, and old
    // handles carrying 2 find nothing, even once a new object fills the slot.
    return s.generation == o.generation_ ? s.data.get() : nullptr;
}

Object World::handle(std::uint32_t index) const {
    return Object(const_cast<World*>(this), index, slots_[index].generation);
}

Object World::create(std::string name, Object parent, bool is_template) {
    std::uint32_t index;
    if (!free_.empty()) {
        // free_ is sorted from high to low, so the back is the lowest slot: {9, 6, 4} hands out 4.
        index = free_.back();
        free_.pop_back();
    } else {
        index = static_cast<std::uint32_t>(slots_.size());
        // Growing the table may move the slots but not the Data behind their pointers, so
        // clone_tree() can hold Data references across create().
        slots_.emplace_back();
    }
    auto d = std::make_unique<Data>();
    d->name = std::move(name);
    d->is_template = is_template;
    // Slots are reused but serials are not, so the serial gives the order of creation where the
    // index cannot.
    d->serial = next_serial_++;
    // An empty or dead parent leaves the new object a root. A child of a template becomes a
    // template too, whatever was asked for.
    if (Data* p = data(parent)) {
        d->parent = parent.index_;
        d->is_template = d->is_template || p->is_template;
        p->children.push_back(index);
    }
    slots_[index].data = std::move(d);
    ++live_;
    // Remembered so that end_build() can activate it.
    if (building_) built_.push_back(index);
    return handle(index);
}

Object World::clone_tree(Object templ, Vec3 position, Quat rotation) {
    Data* src = data(templ);
    if (!src) return {};
    const bool was_building = building_;
    const std::size_t built_before = built_.size();
    building_ = true;  // hooks run once the whole copy exists
    struct Pending {
        std::uint32_t from;
        Object to;
    };
    // Pairs each source object with its copy. Copies are created when pushed, not when popped, so
    // the children keep their order although the stack handles the last one first.
    std::vector<Pending> stack{{templ.index_, create(src->name, {}, false)}};
    const Object root = stack.front().to;
    while (!stack.empty()) {
        Pending p = stack.back();
        stack.pop_back();
        Data& s = *at(p.from);
        Data& c = *data(p.to);
        retag(p.to.index_, s.tag);
        c.active_self = s.active_self;
        c.local_position = s.local_position;
        c.local_rotation = s.local_rotation;
        c.local_scale = s.local_scale;
        // As building_ is set and the copy is listed in built_, attach() runs no hook for these
        // components.
        for (const auto& comp : s.owned) attach(p.to, comp->clone());
        for (std::uint32_t child : s.children) stack.push_back({child, create(at(child)->name, p.to, false)});
    }
    Data& r = *data(root);
    // The copy has no parent, so the world pose can be stored as its local one. The scale stays as
    // in the template.
    r.local_position = position;
    r.local_rotation = rotation;
    building_ = was_building;
    if (observer_) observer_->spawned(root);
    // The copy's entries stay in built_ for end_build() to pick up.
    if (building_) return root;  // spawned while a scene is built: activated with it
    // Outside a build the copy is activated right here, so its entries are taken off again.
    built_.resize(built_before);
    // A copy of an inactive root gets no hooks until set_active() turns it on.
    if (active_at(root.index_)) {
        std::vector<std::uint32_t> sub;
        collect_subtree(root.index_, sub);
        for (std::uint32_t i : sub)
            if (active_at(i)) activate_components(*at(i));
    }
    return root;
}

Object World::find(std::string_view name) const {
    // The lowest slot wins when names repeat, which need not be the oldest object, since slots are
    // reused.
    for (std::uint32_t i = 0; i < slots_.size(); ++i) {
        const Data* d = at(i);
        if (d && !d->is_template && d->name == name && active_at(i)) return handle(i);
    }
    return {};
}

std::vector<Object> World::find_tagged(std::string_view tag) const {
    std::vector<Object> out;
    const auto it = tagged_.find(tag);
    if (it == tagged_.end()) return out;
    // Each tag's list is kept sorted by slot, so the results come in the same order as a scan of
    // the table.
    for (std::uint32_t i : it->second)
        if (!at(i)->is_template && active_at(i)) out.push_back(handle(i));
    return out;
}

std::vector<Object> World::objects() const {
    std::vector<Object> out;
    for (std::uint32_t i = 0; i < slots_.size(); ++i)
        if (at(i) && !at(i)->is_template) out.push_back(handle(i));
    return out;
}

std::uint64_t World::creation_serial(Object o) const {
    const Data* d = data(o);
    return d ? d->serial : 0;
}

const std::string& World::name(Object o) const {
    const Data* d = data(o);
    return d ? d->name : kEmpty;
}
const std::string& World::tag(Object o) const {
    const Data* d = data(o);
    return d ? d->tag : kEmpty;
}
void World::set_tag(Object o, std::string tag) {
    if (data(o)) retag(o.index_, std::move(tag));
}

void World::retag(std::uint32_t index, std::string tag) {
    // Has to come before the tag changes, because untag() finds the list by the old tag.
    untag(index);
    Data& d = *at(index);
    d.tag = std::move(tag);
    if (d.tag.empty()) return;
    std::vector<std::uint32_t>& slots = tagged_[d.tag];
    // Inserted in sorted place: 5 goes into {2, 7} as {2, 5, 7}. The search in untag() relies on
    // this order.
    slots.insert(std::lower_bound(slots.begin(), slots.end(), index), index);
}

void World::untag(std::uint32_t index) {
    const Data& d = *at(index);
    if (d.tag.empty()) return;
    const auto it = tagged_.find(d.tag);
    std::vector<std::uint32_t>& slots = it->second;
    // Removes without checking that the index was found: an object with a tag must be in that
    // tag's list, which retag() ensures.
    slots.erase(std::lower_bound(slots.begin(), slots.end(), index));
    if (slots.empty()) tagged_.erase(it);
}
bool World::active_self(Object o) const {
    const Data* d = data(o);
    return d && d->active_self;
}
bool World::active_in_hierarchy(Object o) const { return data(o) && active_at(o.index_); }
bool World::is_template(Object o) const {
    const Data* d = data(o);
    return d && d->is_template;
}
Object World::parent(Object o) const {
    const Data* d = data(o);
    return d && d->parent != kNone ? handle(d->parent) : Object{};
}
std::vector<Object> World::children(Object o) const {
    std::vector<Object> out;
    if (const Data* d = data(o))
        for (std::uint32_t c : d->children) out.push_back(handle(c));
    return out;
}

void World::set_parent(Object o, Object parent) {
    Data* d = data(o);
    if (!d) return;
    // Walks up from the new parent, o itself included. A cycle would keep active_at() and the
    // world transforms walking for ever.
    for (Object p = parent; p; p = this->parent(p))
        if (p == o) return;  // would make a cycle
    if (d->parent != kNone) {
        auto& sib = at(d->parent)->children;
        sib.erase(std::remove(sib.begin(), sib.end(), o.index_), sib.end());
        d->parent = kNone;
    }
    if (Data* p = data(parent)) {
        // Only the links change. The local transform stays, so the world pose moves with the new
        // parent, and no activation hooks run.
        d->parent = parent.index_;
        p->children.push_back(o.index_);
    }
}

void World::attach(Object o, std::unique_ptr<Component> c) {
    Data* d = data(o);
    // On a dead object the component is destroyed on return.
    if (!d || !c) return;
    Component* raw = c.get();
    raw->object_ = o;
    d->owned.push_back(std::move(c));
    d->components.push_back(raw);
    // Components of a template exist only to be cloned, so they enter none of the lists.
    if (d->is_template) return;
    if (track_physics_ && is_physics(raw)) physics_attached_.push_back({o, raw});
    if (raw->has_update()) updating_.push_back(raw);
    // A component with only an update() is queued as well, because run_updates() passes over it
    // until run_starts() has marked it started.
    if (raw->has_start() || raw->has_update()) pending_start_.push_back(raw);
    if (building_) {
        // Added by a build to an object made before it: activated when the build ends.
        if (std::find(built_.begin(), built_.end(), o.index_) == built_.end()) built_late_.push_back(raw);
    } else if (active_at(o.index_)) {
        // On an inactive object the hook waits for the set_active() call that turns the object on.
        raw->on_activate();
    }
}

std::span<Component* const> World::components(Object o) const {
    const Data* d = data(o);
    if (!d) return {};
    return {d->components.data(), d->components.size()};
}

// --- activation ---------------------------------------------------------------------------

bool World::active_at(std::uint32_t index) const {
    // The object is active only if it and all its ancestors are switched on. The index must be
    // live, as at() is not checked.
    for (std::uint32_t i = index; i != kNone; i = at(i)->parent)
        if (!at(i)->active_self) return false;
    return true;
}

void World::collect_subtree(std::uint32_t index, std::vector<std::uint32_t>& out) const {
    out.push_back(index);
    // Goes breadth first, using the part of `out` not yet read as the queue, so parents come
    // before their children. A with children B and C, and D under B, gives A, B, C, D.
    for (std::size_t k = out.size() - 1; k < out.size(); ++k)
        for (std::uint32_t c : at(out[k])->children) out.push_back(c);
}

void World::activate_components(Data& d) {
    // Copy: an activation hook may add components.
    auto comps = d.components;
    // A component added by a hook to an active object was already activated by attach(); going
    // through the live list would activate it again.
    for (Component* c : comps) c->on_activate();
}

void World::deactivate_components(Data& d) {
    auto comps = d.components;
    // All the object's routines end before the first hook runs. They are destroyed, not paused, so
    // turning the object on again does not bring them back.
    for (Component* c : comps) scheduler_.kill(c);
    for (Component* c : comps) c->on_deactivate();
}

void World::set_active(Object o, bool on) {
    Data* d = data(o);
    if (!d || d->active_self == on) return;
    std::vector<std::uint32_t> sub;
    collect_subtree(o.index_, sub);
    std::vector<bool> before(sub.size());
    // The state before the switch is kept so that hooks run only where it really changed. A child
    // switched off by itself reads inactive both before and after its parent is turned on, and is
    // left alone.
    for (std::size_t k = 0; k < sub.size(); ++k) before[k] = active_at(sub[k]);
    d->active_self = on;
    // The flag is enough here: end_build() activates new objects by it, and templates run no
    // hooks.
    if (building_ || d->is_template) return;
    for (std::size_t k = 0; k < sub.size(); ++k) {
        Data* sd = at(sub[k]);
        if (!sd) continue;  // a hook destroyed it
        if (!data(handle(sub[k]))) continue;
        const bool now = active_at(sub[k]);
        if (now == before[k]) continue;
        if (now) {
            if (observer_) observer_->activated(handle(sub[k]));
            activate_components(*sd);
        } else {
            deactivate_components(*sd);
        }
    }
}

void World::end_build() {
    // Cleared before the hooks run, so that what they attach or spawn is activated at once.
    building_ = false;
    // Only what this build made: objects from earlier builds are active already.
    const std::vector<std::uint32_t> made = std::move(built_);
    const std::vector<Component*> late = std::move(built_late_);
    // The lists are emptied before any hook runs, so a hook that starts another build begins with
    // clean ones.
    built_.clear();
    built_late_.clear();
    for (std::uint32_t i : made) {
        Data* d = at(i);
        // An earlier hook may have destroyed or switched off this object, so it is looked up
        // afresh.
        if (d && !d->is_template && active_at(i)) activate_components(*d);
    }
    for (Component* c : late)
        if (alive(c->object()) && active_at(c->object().index_)) c->on_activate();
}

// --- destruction --------------------------------------------------------------------------

void World::destroy(Object o) {
    Data* d = data(o);
    if (!d) return;
    // The parent must not keep the index of a slot about to be emptied. Links inside the subtree
    // can stay, as all of it goes together.
    if (d->parent != kNone) {
        auto& sib = at(d->parent)->children;
        sib.erase(std::remove(sib.begin(), sib.end(), o.index_), sib.end());
        d->parent = kNone;
    }
    destroy_subtree(o.index_);
}

void World::destroy_subtree(std::uint32_t index) {
    std::vector<std::uint32_t> sub;
    collect_subtree(index, sub);
    // Routines of the whole subtree end before any slot is emptied, so destructors of their locals
    // still find every object in place. on_deactivate() is not called on this path.
    for (std::uint32_t i : sub)
        for (Component* c : at(i)->components) scheduler_.kill(c);
    for (std::uint32_t i : sub) {
        // Needs the object's data, so it comes before the move below.
        untag(i);
        Slot& s = slots_[i];
        ++s.generation;  // handles read empty from here on
        // The memory stays until flush(), so a component can destroy its own object in update()
        // and still return from it.
        graveyard_.push_back(std::move(s.data));
        // The slot is not free until flush(), so no new object can take it within this frame.
        freed_this_frame_.push_back(i);
        --live_;
    }
    components_dirty_ = true;
}

void World::flush() {
    if (graveyard_.empty()) return;
    if (components_dirty_) {
        // Asks each component for its object, so the lists must be pruned while the graveyard
        // still holds the components.
        auto dead = [this](Component* c) { return !alive(c->object()); };
        updating_.erase(std::remove_if(updating_.begin(), updating_.end(), dead), updating_.end());
        pending_start_.erase(std::remove_if(pending_start_.begin(), pending_start_.end(), dead), pending_start_.end());
        components_dirty_ = false;
    }
    graveyard_.clear();
    free_.insert(free_.end(), freed_this_frame_.begin(), freed_this_frame_.end());
    freed_this_frame_.clear();
    // Hand slots out from the lowest, as a fresh world does, so that a scene builds in the
    // same order however it was reached.
    std::sort(free_.begin(), free_.end(), std::greater<>());
}

void World::clear() {
    // Objects are freed before this returns, without waiting for flush(), so it must not be called
    // from a component's own code.
    scheduler_.kill_all();
    for (std::uint32_t i = 0; i < slots_.size(); ++i) {
        if (!slots_[i].data) continue;
        // Raised as in destroy(), so handles into the old scene read as empty when the slots are
        // filled again.
        ++slots_[i].generation;
        graveyard_.push_back(std::move(slots_[i].data));
        freed_this_frame_.push_back(i);
    }
    live_ = 0;
    tagged_.clear();
    built_.clear();
    built_late_.clear();
    updating_.clear();
    pending_start_.clear();
    components_dirty_ = false;
    // Also frees objects destroyed earlier whose flush() had not yet come.
    graveyard_.clear();
    free_.insert(free_.end(), freed_this_frame_.begin(), freed_this_frame_.end());
    freed_this_frame_.clear();
    // Hand slots out from the lowest, as a fresh world does, so that a scene builds in the
    // same order however it was reached.
    std::sort(free_.begin(), free_.end(), std::greater<>());
}

// --- component passes ---------------------------------------------------------------------

void World::run_starts() {
    std::vector<Component*> due;
    std::vector<Component*> keep;
    // Sorted out before any start() is called, because a start() may attach components and so
    // append to pending_start_. Those wait for the next pass; components of inactive objects stay
    // queued.
    for (Component* c : pending_start_) {
        if (!alive(c->object())) continue;
        (active_at(c->object().index_) ? due : keep).push_back(c);
    }
    pending_start_ = std::move(keep);
    for (Component* c : due) {
        // Checked again, as an earlier start() may have destroyed or switched off this object. If
        // so the component goes back in the queue, where flush() removes the dead.
        if (alive(c->object()) && active_at(c->object().index_)) {
            c->started_ = true;
            c->start();
        } else {
            pending_start_.push_back(c);
        }
    }
}

void World::run_updates() {
    // By index: updates may add components (appended, first updated next frame).
    const std::size_t n = updating_.size();
    // The list can grow during the pass but not shrink, since entries are removed only in flush()
    // and clear(), so k stays in range.
    for (std::size_t k = 0; k < n; ++k) {
        Component* c = updating_[k];
        const Object o = c->object();
        if (!alive(o) || !active_at(o.index_)) continue;
        // A component attached after this frame's starts were sorted out is not yet started and
        // waits a frame for both calls.
        if (c->started_) c->update();
    }
}

// --- transforms ---------------------------------------------------------------------------

Vec3 World::local_position(Object o) const {
    const Data* d = data(o);
    return d ? d->local_position : Vec3{};
}
void World::set_local_position(Object o, Vec3 p) {
    if (Data* d = data(o)) d->local_position = p;
}
Quat World::local_rotation(Object o) const {
    const Data* d = data(o);
    return d ? d->local_rotation : Quat{};
}
Vec3 World::local_scale(Object o) const {
    const Data* d = data(o);
    return d ? d->local_scale : Vec3{1, 1, 1};
}
void World::set_local_scale(Object o, Vec3 s) {
    if (Data* d = data(o)) d->local_scale = s;
}

Quat World::world_rot_at(std::uint32_t index) const {
    const Data* d = at(index);
    // The local rotation is applied first, then the parent's.
    return d->parent == kNone ? d->local_rotation : world_rot_at(d->parent) * d->local_rotation;
}
Vec3 World::world_scale_at(std::uint32_t index) const {
    const Data* d = at(index);
    if (d->parent == kNone) return d->local_scale;
    Vec3 p = world_scale_at(d->parent);
    // Scales multiply axis by axis, with no regard to rotations in between.
    return {p.x * d->local_scale.x, p.y * d->local_scale.y, p.z * d->local_scale.z};
}
Vec3 World::world_pos_at(std::uint32_t index) const {
    const Data* d = at(index);
    if (d->parent == kNone) return d->local_position;
    const Vec3 ps = world_scale_at(d->parent);
    const Vec3 scaled{d->local_position.x * ps.x, d->local_position.y * ps.y, d->local_position.z * ps.z};
    // The offset is scaled, turned, then moved: local (1, 0, 0) under an unrotated parent at (10,
    // 0, 0) with scale 2 lies at (12, 0, 0).
    return world_pos_at(d->parent) + world_rot_at(d->parent).rotate(scaled);
}

Vec3 World::position(Object o) const { return data(o) ? world_pos_at(o.index_) : Vec3{}; }
Quat World::rotation(Object o) const { return data(o) ? world_rot_at(o.index_) : Quat{}; }
Vec3 World::scale(Object o) const { return data(o) ? world_scale_at(o.index_) : Vec3{1, 1, 1}; }

void World::set_position(Object o, Vec3 p) {
    Data* d = data(o);
    if (!d) return;
    if (d->parent == kNone) {
        d->local_position = p;
        return;
    }
    // Undoes world_pos_at() in reverse order: move, turn, then scale. World (12, 0, 0) in the
    // example there gives 2, and divided by 2 the local 1. The conjugate is the inverse only for
    // unit quaternions.
    const Vec3 rel = world_rot_at(d->parent).conjugate().rotate(p - world_pos_at(d->parent));
    const Vec3 ps = world_scale_at(d->parent);
    // On an axis where the parent's scale is 0 no local value can reach the target, so 0 is stored
    // instead of an infinity.
    auto div = [](float a, float b) { return b != 0 ? a / b : 0.f; };
    d->local_position = {div(rel.x, ps.x), div(rel.y, ps.y), div(rel.z, ps.z)};
}

void World::set_rotation(Object o, Quat q) {
    Data* d = data(o);
    if (!d) return;
    // Chosen so that the parent's rotation times the local one gives q again.
    d->local_rotation = d->parent == kNone ? q : world_rot_at(d->parent).conjugate() * q;
}

// --- physics components -------------------------------------------------------------------

void World::set_physics_tracking(bool on) {
    if (on == track_physics_) return;
    track_physics_ = on;
    physics_attached_.clear();
    if (!on) return;
    // Components attached before tracking was turned on are queued now, so the backend hears of
    // them too.
    for (std::uint32_t i = 0; i < slots_.size(); ++i) {
        const Data* d = at(i);
        if (!d || d->is_template) continue;
        for (Component* c : d->components)
            if (is_physics(c)) physics_attached_.push_back({handle(i), c});
    }
}

void World::take_physics_attached(std::vector<PhysicsAttach>& out) {
    out.clear();
    // Hands over the queue and leaves it empty, so each attachment is reported once.
    out.swap(physics_attached_);
}

}  // namespace sufia
