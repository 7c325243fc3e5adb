#pragma once
// Animator: clips with keyframes (local position, scale, image tint) and events at marked
// times that call public operations of components on the animated object. Named triggers
// start clips. A default clip plays from its start each time the object becomes active (the
// board's per-cell animations). Clips advance on the engine clock; tests may turn that off
// and end a clip by hand with finish().

#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "platform/Component.h"

namespace sufia {

struct Keyframe {
    double time = 0;               // seconds from the clip's start
    std::optional<Vec3> position;  // local
    std::optional<Vec3> scale;     // local
    std::optional<Color> tint;     // of the object's UI image
};

struct AnimationEvent {
    double time = 0;  // seconds; fired when the clip passes it (an event at the end fires too)
    std::function<void(Object self)> call;
};

struct AnimationClip {
    std::string name;
    double length = 1.0;  // seconds
    bool loop = false;
    std::vector<Keyframe> keys;
    std::vector<AnimationEvent> events;

    // Binds an event at time t to fn on the component of kind C on the animated object.
    template <class C, class... P, class... A>
    AnimationClip& on(double t, void (C::*fn)(P...), A... args) {
        events.push_back({t, [fn, args...](Object self) {
                              if (C* c = self.get<C>()) (c->*fn)(args...);
                          }});
        return *this;
    }
    AnimationClip& key(Keyframe k) {
        keys.push_back(std::move(k));
        return *this;
    }
};

class Animator : public Behaviour<Animator> {
public:
    std::vector<AnimationClip> clips;                           // = none; set by the scene
    std::string default_clip;                                   // = ""; played on every activation when set
    std::vector<std::pair<std::string, std::string>> triggers;  // trigger name -> clip name
    bool on_clock = true;                                       // = true; false: clips move only by finish()/advance()

    // Fires a named trigger; a trigger with no clip is only recorded.
    void set_trigger(std::string_view name);
    void play(std::string_view clip);
    // Ends the playing clip now: fires its remaining events and applies its last keys.
    void finish();
    // Moves the playing clip on by dt microseconds (the engine calls this every frame).
    void advance(std::int64_t dt_us);

    bool playing() const { return current_ >= 0; }
    const AnimationClip* current() const;
    double clip_time() const { return static_cast<double>(elapsed_us_) / 1e6; }
    const std::vector<std::string>& trigger_log() const { return trigger_log_; }
    AnimationClip& add_clip(std::string name, double length);

    void on_activate() override;
    void on_deactivate() override;
    void update() override;

private:
    void apply_keys();
    int current_ = -1;
    std::int64_t elapsed_us_ = 0;
    std::vector<std::string> trigger_log_;
};

}  // namespace sufia
