#pragma once
// Object: a checked handle to a scene object (index + generation). A default handle, or one
// whose object has been destroyed, reads as empty: every accessor then does nothing and
// returns a neutral value, and component lookup gives nullptr, so callers simply skip.

#include <cstdint>
#include <memory>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "platform/Math.h"

namespace sufia {

class Component;
class World;  // the engine's object store; opaque to the game

class Object {
public:
    Object() = default;

    explicit operator bool() const { return alive(); }
    bool alive() const;
    friend bool operator==(const Object& a, const Object& b) {
        return a.world_ == b.world_ && a.index_ == b.index_ && a.generation_ == b.generation_;
    }

    const std::string& name() const;
    const std::string& tag() const;
    void set_tag(std::string tag) const;

    // The object's own flag, and whether it and all its parents are active.
    bool active_self() const;
    bool active() const;
    void set_active(bool on) const;

    Vec3 position() const;  // world
    void set_position(Vec3 p) const;
    Quat rotation() const;  // world
    void set_rotation(Quat q) const;
    Vec3 local_position() const;
    void set_local_position(Vec3 p) const;
    Vec3 local_scale() const;
    void set_local_scale(Vec3 s) const;

    Object parent() const;
    void set_parent(Object parent) const;  // keeps the local transform
    std::vector<Object> children() const;
    Object child(std::string_view name) const;  // direct child by name

    // Component lookup: the first component of kind T on this object, or nullptr.
    template <class T>
    T* get() const {
        for (Component* c : components())
            if (auto* t = dynamic_cast<T*>(c)) return t;
        return nullptr;
    }

    // Attaches a component (scene builders and tests). Returns it for filling in its fields.
    template <class T, class... Args>
    T& add(Args&&... args) const {
        auto owned = std::make_unique<T>(std::forward<Args>(args)...);
        T& ref = *owned;
        attach(std::move(owned));
        return ref;
    }

    std::span<Component* const> components() const;

    // Engine-side identity, for hashing and diagnostics.
    std::uint32_t index() const { return index_; }
    std::uint32_t generation() const { return generation_; }
    World* world() const { return world_; }

private:
    friend class World;
    Object(World* w, std::uint32_t index, std::uint32_t generation)
        : world_(w), index_(index), generation_(generation) {}
    void attach(std::unique_ptr<Component> c) const;

    World* world_ = nullptr;
    std::uint32_t index_ = 0;
    std::uint32_t generation_ = 0;
};

}  // namespace sufia
