// The game's handles and free functions, served by the engine in charge.

#include <cmath>
#include <cstdio>
#include <cstdlib>

#include "engine/Engine.h"

namespace sufia {

namespace {
// name() and tag() return references, so the answer for an empty handle has to outlive the call.
const std::string kEmpty;

// Looked up afresh on each call because the engine in charge can change between calls; don't keep
// the reference across such a switch. Aborting on null lets the functions below use the result
// unchecked.
Engine& engine() {
    Engine* e = Engine::current();
    if (!e) {
        std::fprintf(stderr, "sufia: the game reached the engine before one was created\n");
        std::abort();
    }
    return *e;
}
}  // namespace

// --- Object -------------------------------------------------------------------------------

bool Object::alive() const { return world_ && world_->alive(*this); }
const std::string& Object::name() const { return world_ ? world_->name(*this) : kEmpty; }
const std::string& Object::tag() const { return world_ ? world_->tag(*this) : kEmpty; }
void Object::set_tag(std::string tag) const {
    if (world_) world_->set_tag(*this, std::move(tag));
}
bool Object::active_self() const { return world_ && world_->active_self(*this); }
bool Object::active() const { return world_ && world_->active_in_hierarchy(*this); }
void Object::set_active(bool on) const {
    if (world_) world_->set_active(*this, on);
}
Vec3 Object::position() const { return world_ ? world_->position(*this) : Vec3{}; }
void Object::set_position(Vec3 p) const {
    if (world_) world_->set_position(*this, p);
}
Quat Object::rotation() const { return world_ ? world_->rotation(*this) : Quat{}; }
void Object::set_rotation(Quat q) const {
    if (world_) world_->set_rotation(*this, q);
}
Vec3 Object::local_position() const { return world_ ? world_->local_position(*this) : Vec3{}; }
void Object::set_local_position(Vec3 p) const {
    if (world_) world_->set_local_position(*this, p);
}
// An empty handle reports scale 1, not 0, so multiplying by it changes nothing.
Vec3 Object::local_scale() const { return world_ ? world_->local_scale(*this) : Vec3{1, 1, 1}; }
void Object::set_local_scale(Vec3 s) const {
    if (world_) world_->set_local_scale(*this, s);
}
Object Object::parent() const { return world_ ? world_->parent(*this) : Object{}; }
void Object::set_parent(Object p) const {
    if (world_) world_->set_parent(*this, p);
}
std::vector<Object> Object::children() const { return world_ ? world_->children(*this) : std::vector<Object>{}; }
// Searches direct children only and returns the first match, or an empty handle. children()
// returns its own vector, which the loop keeps alive.
Object Object::child(std::string_view name) const {
    for (Object c : children())
        if (c.name() == name) return c;
    return {};
}
std::span<Component* const> Object::components() const {
    return world_ ? world_->components(*this) : std::span<Component* const>{};
}
// With an empty handle the component is not kept: the by-value pointer destroys it on return.
void Object::attach(std::unique_ptr<Component> c) const {
    if (world_) world_->attach(*this, std::move(c));
}

// --- components and routines ----------------------------------------------------------------

void Component::play_once(SoundClip clip) const {
    // Needs an AudioSource on the same object. Without one nothing is played or logged, since the
    // logging is done in AudioSource::play.
    if (!clip) return;
    if (auto* src = object().get<AudioSource>()) src->play(clip);
}

WaitAwaiter wait(double seconds) {
    // Rounds to the nearest microsecond: wait(1.0 / 60) gives 16667. Zero and negative times both
    // give 0, because await_suspend reads a negative count differently.
    const double us = seconds * 1e6;
    return WaitAwaiter{us <= 0 ? 0 : static_cast<std::int64_t>(std::llround(us))};
}

// Parks the routine in the scheduler of its owner's world. The promise's owner must be set before
// the first wait, as it is used here unchecked.
void WaitAwaiter::await_suspend(RoutineHandle h) const {
    Component* owner = h.promise().owner;
    const Object o = owner->object();
    // A run whose object is gone or inactive ends here for good.
    if (!o.alive() || !o.active()) {
        // Destroying the routine also frees this awaiter, which lives in the routine's frame, so
        // no member may be read after this line.
        h.destroy();
        return;
    }
    Engine& e = engine();
    // A negative count wakes one microsecond after now, too late for a resume pass at the present
    // clock time; zero is due at once. At 1000000 the wake times are 1000001 and 1000000, so a
    // zero wait begun in update() can resume in the same frame while a negative one waits for the
    // next.
    const std::int64_t wake = micros < 0 ? e.now_us() + 1 : e.now_us() + micros;
    o.world()->scheduler().add(h, owner, wake);
}

// --- free functions -----------------------------------------------------------------------

Object create_object(std::string name, Object parent) {
    return engine().world().create(std::move(name), parent, false);
}
Object create_template(std::string name) { return engine().world().create(std::move(name), {}, true); }
Object find_object(std::string_view name) { return engine().world().find(name); }
std::vector<Object> find_all_with_tag(std::string_view tag) { return engine().world().find_tagged(tag); }
Object spawn(Object templ, Object marker) {
    // Without a marker there is no pose to copy, so nothing is spawned and the caller gets an
    // empty handle.
    if (!marker) return {};
    return spawn(templ, marker.position(), marker.rotation());
}
Object spawn(Object templ, Vec3 position, Quat rotation) {
    return engine().world().clone_tree(templ, position, rotation);
}
void destroy(Object o) { engine().world().destroy(o); }

// Play and decoration use separate streams, so adding or dropping a decorative draw leaves the
// results of play for a given seed unchanged. The upper bound b is excluded: draw(0, 3) gives 0, 1
// or 2.
int draw(int a, int b) { return engine().play_random().draw(a, b); }
int draw_decoration(int a, int b) { return engine().decoration_random().draw(a, b); }

float frame_time() { return engine().frame_time(); }
std::int64_t frame_micros() { return engine().frame_micros(); }
std::int64_t now_micros() { return engine().now_us(); }
const PointerState& pointer() { return engine().pointer(); }

void load_scene(std::string_view name) { engine().request_load(name); }
SceneLoad load_scene_async(std::string_view name) { return engine().request_async_load(name); }
const std::string& scene_name() { return engine().scene_name(); }

namespace {
// Without a configured store (a bare engine), values live for the run only.
class RunStore final : public IntStore {
public:
    bool has(std::string_view k) override { return values_.count(std::string(k)) != 0; }
    // The fallback f is returned without being stored, so has() stays false for that key until
    // set() is called.
    std::int32_t get(std::string_view k, std::int32_t f) override {
        auto it = values_.find(std::string(k));
        return it == values_.end() ? f : it->second;
    }
    void set(std::string_view k, std::int32_t v) override { values_[std::string(k)] = v; }

private:
    std::map<std::string, std::int32_t> values_;
};
}  // namespace

IntStore& stored_integers() {
    // Made on first use and shared by every engine in the process that has no store, so values set
    // under one are seen under another.
    static RunStore fallback;
    IntStore* s = engine().store();
    return s ? *s : fallback;
}

FieldStore* stored_field() { return engine().field_store(); }

bool open_url(std::string_view url) {
    UrlOpener* u = engine().url_opener();
    return u && u->open(url);
}

const ServiceSettings& service_settings() { return engine().service_settings(); }
GameState& game_state() { return engine().game_state(); }

namespace {
// Stand-ins when the engine has no such service: every call returns and nothing happens.
class NoAdverts final : public AdvertService {
public:
    void initialise(std::string_view) override {}
    BannerHandle create_banner(std::string_view) override { return {}; }
    void load_banner(BannerHandle) override {}
    void destroy_banner(BannerHandle) override {}
    void add_video_listener(std::weak_ptr<RewardedVideoListener>) override {}
    void load_video(std::string_view) override {}
    bool video_loaded() const override { return false; }
    void show_video() override {}
};

class NoGameServices final : public GameServices {
public:
    void initialise(const GameServicesSetup&) override {}
    void activate() override {}
    // Answers false before returning, so a caller waiting for a result still gets one. Its handler
    // therefore runs inside this call and must be ready for that.
    void sign_in(ServiceCallback done) override {
        if (done) done(false);
    }
    void report_score(std::int64_t, std::string_view, ServiceCallback done) override {
        if (done) done(false);
    }
    void show_leaderboard() override {}
};
}  // namespace

AdvertService& adverts() {
    static NoAdverts none;
    AdvertService* a = engine().adverts();
    return a ? *a : none;
}

GameServices& game_services() {
    static NoGameServices none;
    GameServices* g = engine().game_services();
    return g ? *g : none;
}

Texture texture(std::string_view name) { return engine().texture(name); }
SoundClip sound(std::string_view name) { return engine().sound(name); }
const std::string& texture_name(Texture t) { return engine().texture_name(t); }
const std::string& sound_name(SoundClip s) { return engine().sound_name(s); }

// --- audio and physics components ---------------------------------------------------------

void AudioSource::play(SoundClip c) const {
    if (!c) return;
    Engine& e = engine();
    // Logged before the backend is consulted, so headless runs with no audio can still count what
    // was played.
    e.log_sound(object(), c);
    if (AudioBackend* a = e.audio()) a->play_once(c, volume);
}
// Starts looping sources only; others wait for play(). A loop is logged once per activation,
// however often it repeats. The source's own address is passed along, and on_deactivate() uses it
// to name the loop to stop.
void AudioSource::on_activate() {
    if (!loop || !clip) return;
    Engine& e = engine();
    e.log_sound(object(), clip);
    if (AudioBackend* a = e.audio()) a->start_loop(this, clip, volume);
}
void AudioSource::on_deactivate() {
    // The clip is not tested, since it may have been changed or cleared after the loop began. A
    // backend can thus be asked to stop a source it never started.
    if (!loop) return;
    if (AudioBackend* a = engine().audio()) a->stop_loop(this);
}

// The vector is turned into world space with the rotation at the time of the call, so turning the
// body later does not redirect it. With a yaw of 90 degrees, local (0, 0, 1) becomes world (1, 0,
// 0).
void RigidBody::add_relative_force(Vec3 local, ForceMode mode) {
    const Vec3 world = object().rotation().rotate(local);
    // Calls add up rather than replace each other, with forces and impulses summed apart. Every
    // mode other than Force counts as an impulse.
    if (mode == ForceMode::Force) pending_force = pending_force + world;
    else pending_impulse = pending_impulse + world;
}

}  // namespace sufia
