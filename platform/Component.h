#pragma once
// Component: one kind of behaviour on a scene object. Public fields are filled in by the
// scene; public operations are called by the engine, buttons, animation events and other
// components. Derive from Behaviour<T> to get cloning (spawn copies components by value).
//
// Hooks, all optional:
//   start()            once, before the component's first update, when its object is active
//   on_activate()      each time the object becomes active (also when created active)
//   on_deactivate()    each time it becomes inactive (its routines have already ended)
//   update()           every frame while active
//   on_trigger_enter() a body entered the trigger volume on this object
// Every kind derives from Behaviour<itself>, which also tells the world whether the kind has
// a start() or an update() of its own: the start and update passes skip the kinds that have
// none (most of a scene's components: bodies, volumes, images, sounds).

#include <memory>
#include <type_traits>
#include <utility>

#include "platform/Assets.h"
#include "platform/Object.h"
#include "platform/Routine.h"

namespace sufia {

class Component {
public:
    Component() = default;
    Component(const Component&) {}  // a copy belongs to no object until attached
    Component& operator=(const Component&) = delete;
    virtual ~Component() = default;

    virtual std::unique_ptr<Component> clone() const = 0;
    virtual bool has_start() const = 0;
    virtual bool has_update() const = 0;

    virtual void start() {}
    virtual void on_activate() {}
    virtual void on_deactivate() {}
    virtual void update() {}
    virtual void on_trigger_enter(Object /*other*/) {}

    Object object() const { return object_; }

    // Starts a timed routine of this component; see platform/Routine.h.
    template <class C, class... P, class... A>
    void start_routine(Routine (C::*fn)(P...), A&&... args) {
        (static_cast<C*>(this)->*fn)(std::forward<A>(args)...);
    }

    // Plays a clip once through this object's own audio source; skipped when the clip is
    // not set or the object has no audio source.
    void play_once(SoundClip clip) const;

private:
    friend class World;
    Object object_;
    bool started_ = false;
};

template <class Derived>
class Behaviour : public Component {
public:
    std::unique_ptr<Component> clone() const override {
        return std::make_unique<Derived>(static_cast<const Derived&>(*this));
    }
    // A kind that declares no hook of its own names the base's empty one.
    bool has_start() const final { return !std::is_same_v<decltype(&Derived::start), void (Component::*)()>; }
    bool has_update() const final { return !std::is_same_v<decltype(&Derived::update), void (Component::*)()>; }
};

}  // namespace sufia
