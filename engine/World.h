#pragma once
// World: the object tree of the running scene and the lifecycle of its components.
//
// Design notes
// - Objects live in slots addressed by (index, generation); a destroyed object's slot gets a
//   new generation at once, so handles read empty, but its storage is kept in a graveyard
//   until flush() at the end of the frame: a component that destroys its own object in the
//   middle of a step is never freed under its own feet.
// - Activation hooks and starts: objects made while a scene is being built run on_activate
//   only when the build ends (fields are filled in by then); start() runs for every component
//   at the next start pass on which its object is active.
// - Physics components (rigid bodies, trigger volumes) are queued as they are attached, so the
//   physics backend picks up new ones without walking the scene; it notices removed ones by
//   their handles.
// - Each tag keeps the slots of the objects that carry it, so a lookup by tag (the game and
//   the simulator's statistics make several every frame) reads those objects only.
// - Routines belong to the Scheduler; deactivating or destroying an object ends the waiting
//   runs of every component below it.
//
// Sections: objects and handles; activation; destruction; component passes; transforms;
// physics components.

#include <cstdint>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "engine/Observer.h"
#include "engine/Scheduler.h"
#include "platform/Component.h"
#include "platform/Object.h"

namespace sufia {

class World {
public:
    World();
    ~World();
    World(const World&) = delete;
    World& operator=(const World&) = delete;

    // --- objects and handles
    Object create(std::string name, Object parent, bool is_template);
    Object clone_tree(Object templ, Vec3 position, Quat rotation);
    bool alive(Object o) const { return data(o) != nullptr; }
    Object handle(std::uint32_t index) const;
    Object find(std::string_view name) const;
    std::vector<Object> find_tagged(std::string_view tag) const;
    // Every live object of the scene (templates excluded), in slot order: a slot freed by a
    // destroy or a scene load is reused, so this is not the order the objects were made in.
    std::vector<Object> objects() const;
    // When the object was made: grows with every create, also across scene loads (0: empty
    // handle). Orders objects by age where slot order would not.
    std::uint64_t creation_serial(Object o) const;

    // --- state of one object (empty handles: neutral values)
    const std::string& name(Object o) const;
    const std::string& tag(Object o) const;
    void set_tag(Object o, std::string tag);
    bool active_self(Object o) const;
    bool active_in_hierarchy(Object o) const;
    void set_active(Object o, bool on);
    Object parent(Object o) const;
    void set_parent(Object o, Object parent);
    std::vector<Object> children(Object o) const;
    bool is_template(Object o) const;

    Vec3 local_position(Object o) const;
    void set_local_position(Object o, Vec3 p);
    Quat local_rotation(Object o) const;
    Vec3 local_scale(Object o) const;
    void set_local_scale(Object o, Vec3 s);
    Vec3 position(Object o) const;
    void set_position(Object o, Vec3 p);
    Quat rotation(Object o) const;
    void set_rotation(Object o, Quat q);
    Vec3 scale(Object o) const;  // world: the product of the local scales up the tree

    void attach(Object o, std::unique_ptr<Component> c);
    std::span<Component* const> components(Object o) const;

    // --- destruction
    void destroy(Object o);
    void clear();  // drops every object, no hooks (scene unload)
    void flush();  // frees destroyed objects; the one fixed point of the frame

    // --- scene building
    void begin_build() { building_ = true; }
    void end_build();

    // --- component passes
    void run_starts();
    void run_updates();

    Scheduler& scheduler() { return scheduler_; }
    void set_observer(Observer* o) { observer_ = o; }
    Observer* observer() const { return observer_; }
    std::size_t live_count() const { return live_; }

    // --- physics components
    // Rigid bodies and trigger volumes attached to scene objects (not templates) since the
    // last take, in attach order. Queuing is off until a backend is set; turning it on queues
    // the ones already in the scene. The object may be gone when they are taken: the backend
    // checks each handle before touching the component.
    struct PhysicsAttach {
        Object object;
        Component* component;
    };
    void set_physics_tracking(bool on);
    // Moves the queue into out (whose old contents are dropped; its storage is reused).
    void take_physics_attached(std::vector<PhysicsAttach>& out);

private:
    struct Data {
        std::string name, tag;
        std::uint64_t serial = 0;
        bool active_self = true;
        bool is_template = false;
        std::uint32_t parent = kNone;
        std::vector<std::uint32_t> children;
        Vec3 local_position;
        Quat local_rotation;
        Vec3 local_scale{1, 1, 1};
        std::vector<std::unique_ptr<Component>> owned;
        std::vector<Component*> components;
    };
    struct Slot {
        std::uint32_t generation = 1;
        std::unique_ptr<Data> data;
    };
    static constexpr std::uint32_t kNone = 0xffffffffu;

    Data* data(Object o) const;
    Data* at(std::uint32_t index) const { return slots_[index].data.get(); }
    bool active_at(std::uint32_t index) const;
    void collect_subtree(std::uint32_t index, std::vector<std::uint32_t>& out) const;
    void activate_components(Data& d);
    void deactivate_components(Data& d);
    void destroy_subtree(std::uint32_t index);
    void retag(std::uint32_t index, std::string tag);
    void untag(std::uint32_t index);
    Vec3 world_pos_at(std::uint32_t index) const;
    Quat world_rot_at(std::uint32_t index) const;
    Vec3 world_scale_at(std::uint32_t index) const;

    std::vector<Slot> slots_;
    std::vector<std::uint32_t> free_;
    std::uint64_t next_serial_ = 1;
    std::vector<std::uint32_t> freed_this_frame_;
    std::vector<std::unique_ptr<Data>> graveyard_;
    std::map<std::string, std::vector<std::uint32_t>, std::less<>> tagged_;  // slots in order
    std::vector<Component*> updating_;       // the ones with an update(), in attach order
    std::vector<Component*> pending_start_;  // with a start() or an update(), not yet started
    bool components_dirty_ = false;
    bool building_ = false;
    bool track_physics_ = false;
    std::vector<PhysicsAttach> physics_attached_;
    std::vector<std::uint32_t> built_;    // objects made by the running build
    std::vector<Component*> built_late_;  // components it added to older objects
    std::size_t live_ = 0;
    Scheduler scheduler_;
    Observer* observer_ = nullptr;
};

}  // namespace sufia
