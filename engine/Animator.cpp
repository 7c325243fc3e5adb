/*
 * Plays one clip at a time on its object: keys set position, scale and tint, and events call out
 * at their times. play chooses the clip; advance moves its time on, applies the keys and then
 * fires the events passed; update feeds advance the frame's length while on_clock is set. Time is
 * kept in whole microseconds, and current_ is -1 when nothing plays. An event's call may restart
 * or stop the clip, so advance checks that state after each one.
 */
#include "platform/Animator.h"

#include <cmath>

#include "platform/Game.h"

namespace sufia {

namespace {
std::int64_t to_us(double s) { return static_cast<std::int64_t>(std::llround(s * 1e6)); }

template <class T>
T lerp(T a, T b, float t);
template <>
Vec3 lerp(Vec3 a, Vec3 b, float t) {
    return a + (b - a) * t;
}
template <>
Color lerp(Color a, Color b, float t) {
    return {a.r + (b.r - a.r) * t, a.g + (b.g - a.g) * t, a.b + (b.b - a.b) * t, a.a + (b.a - a.a) * t};
}

// The value of one track at time t: linear between the keys that carry it.
template <class T, class Get>
bool sample(const std::vector<Keyframe>& keys, double t, Get get, T& out) {
    // Keys must stand in ascending time: before ends as the last key at or before t, after as the
    // first one later. With keys at 0 and 2 s, t = 0.5 blends at 0.25; outside the keys' span the
    // nearest one holds.
    const Keyframe* before = nullptr;
    const Keyframe* after = nullptr;
    for (const Keyframe& k : keys) {
        if (!get(k)) continue;
        if (k.time <= t) before = &k;
        else if (!after) after = &k;
    }
    if (!before && !after) return false;
    if (!before) out = *get(*after);
    else if (!after || after->time <= before->time) out = *get(*before);
    else out = lerp(*get(*before), *get(*after), static_cast<float>((t - before->time) / (after->time - before->time)));
    return true;
}
}  // namespace

AnimationClip& Animator::add_clip(std::string name, double length) {
    clips.push_back(AnimationClip{std::move(name), length, false, {}, {}});
    return clips.back();
}

const AnimationClip* Animator::current() const {
    return current_ >= 0 && current_ < static_cast<int>(clips.size()) ? &clips[current_] : nullptr;
}

void Animator::set_trigger(std::string_view name) {
    trigger_log_.emplace_back(name);
    for (const auto& [trigger, clip] : triggers)
        if (trigger == name) {
            play(clip);
            return;
        }
}

void Animator::play(std::string_view clip) {
    for (std::size_t i = 0; i < clips.size(); ++i)
        if (clips[i].name == clip) {
            current_ = static_cast<int>(i);
            elapsed_us_ = 0;
            apply_keys();
            // Events at time 0 fire as the clip starts.
            for (const auto& ev : clips[i].events)
                if (ev.time <= 0 && ev.call) ev.call(object());
            return;
        }
}

void Animator::advance(std::int64_t dt_us) {
    const AnimationClip* clip = current();
    if (!clip || dt_us <= 0) return;
    const int playing = current_;
    const std::int64_t length = to_us(clip->length);
    const bool loops = clip->loop && length > 0;
    const std::int64_t from = elapsed_us_;
    std::int64_t to = from + dt_us;
    if (!loops && to > length) to = length;
    elapsed_us_ = to;
    apply_keys();
    const Object self = object();
    for (std::size_t i = 0; i < clip->events.size(); ++i) {
        const std::int64_t at = to_us(clip->events[i].time);
        // Looping clips fire an event at every repeat of its time.
        auto repeats = [&](std::int64_t t) { return t < at ? -1 : (t - at) / length; };
        // Without looping, events in (from, to] fire, so consecutive steps never share one; time 0
        // is left to play. In a 1 s loop with an event at 0.25 s, stepping from 1.2 to 1.3 s takes
        // repeats from 0 to 1. One step fires an event once at most.
        const bool passed = loops ? repeats(to) > repeats(from) : at > from && at <= to;
        if (!passed || !clip->events[i].call) continue;
        // Copied first, so that the callable outlives whatever the handler does to the clips.
        auto call = clip->events[i].call;
        call(self);
        // The call may have restarted or stopped this clip or hidden the object.
        if (!self.active() || current_ != playing || elapsed_us_ != to) return;
    }
    if (!loops && to >= length) current_ = -1;  // the clip holds its last keys
}

void Animator::finish() {
    const AnimationClip* clip = current();
    if (!clip) return;
    const std::int64_t left = to_us(clip->length) - elapsed_us_;
    if (clip->loop) {
        current_ = -1;
        return;
    }
    // Running out the rest fires the remaining events; advance ignores a step of 0, hence at least
    // 1.
    advance(left > 0 ? left : 1);
    // A handler that restarted the clip has set elapsed_us_ back to 0, so that new run is left
    // playing.
    if (current() == clip && elapsed_us_ >= to_us(clip->length)) current_ = -1;
}

void Animator::apply_keys() {
    const AnimationClip* clip = current();
    if (!clip || clip->keys.empty()) return;
    const std::int64_t length = to_us(clip->length);
    // A loop's elapsed_us_ grows past its length, because advance counts repeats from it; the
    // remainder is the place within the clip.
    const double t = static_cast<double>(clip->loop && length > 0 ? elapsed_us_ % length : elapsed_us_) / 1e6;
    const Object self = object();
    Vec3 v;
    if (sample<Vec3>(
            clip->keys, t, [](const Keyframe& k) { return k.position ? &*k.position : nullptr; }, v))
        self.set_local_position(v);
    if (sample<Vec3>(
            clip->keys, t, [](const Keyframe& k) { return k.scale ? &*k.scale : nullptr; }, v))
        self.set_local_scale(v);
    Color c;
    if (sample<Color>(
            clip->keys, t, [](const Keyframe& k) { return k.tint ? &*k.tint : nullptr; }, c))
        if (auto* img = self.get<UiImage>()) img->tint = c;
}

void Animator::on_activate() {
    if (!default_clip.empty()) play(default_clip);
}

void Animator::on_deactivate() { current_ = -1; }

void Animator::update() {
    if (on_clock) advance(frame_micros());
}

}  // namespace sufia
