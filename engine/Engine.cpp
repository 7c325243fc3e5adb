/*
 * Drives the game in whole frames: step_frame advances the clock, then runs physics and its
 * trigger entries, component starts and updates, due routines and frame services, and carries out
 * scene loads last. Scenes are builders kept by name, and a load empties the world before it runs
 * the new builder. The engine in charge is a per-thread pointer, which CurrentEngine switches for
 * a scope and then restores. Textures and sounds become small ids that index tables of names.
 */
#include "engine/Engine.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <utility>

#include "engine/GameThread.h"

namespace sufia {

namespace {
thread_local Engine* g_current = nullptr;
// Lets the destructor tell whether previous_ still exists. If B was made while A was in charge and
// A goes first, B's end leaves no engine in charge instead of a dangling pointer.
thread_local std::vector<const Engine*> g_alive;  // engines made and not yet gone
// The name lookups return references, so an unknown id needs a string that outlives the call.
const std::string kUnknown;

// Worked out from the frame number, not by adding frame lengths, so rounding does not build up: at
// 60 frames a second the first three start at 16666, 33333 and 50000 us.
std::int64_t frame_start_us(std::int64_t frame, int rate) { return frame * 1'000'000 / rate; }
}  // namespace

Engine* Engine::current() { return g_current; }

CurrentEngine::CurrentEngine(Engine* e) : outer_(g_current) {
    expect_game_thread("an engine put in charge");
    g_current = e;
}

CurrentEngine::~CurrentEngine() { g_current = outer_; }

Engine::Engine(EngineConfig config) : config_(config), world_(std::make_unique<World>()), frame_time_(0) {
    expect_game_thread("an engine made");
    g_alive.push_back(this);
    if (config_.frame_rate <= 0) config_.frame_rate = 60;
    // A nominal length until the first step; step_frame then stores each frame's exact one, 16666
    // or 16667 us at a rate of 60.
    frame_us_ = 1'000'000 / config_.frame_rate;
    frame_time_ = static_cast<float>(frame_us_) / 1e6f;
    // Two streams from one seed: what decorates never shifts what decides play.
    play_.reseed(config_.seed * 2 + 1);
    decoration_.reseed(config_.seed * 2 + 2);
    previous_ = g_current;
    g_current = this;
}

Engine::~Engine() {
    {
        CurrentEngine self(this);
        world_.reset();  // components may still reach the engine while they go
    }
    // An engine in charge hands back the one it found, if that one is still there; one that was
    // not in charge leaves the current one be.
    g_alive.erase(std::remove(g_alive.begin(), g_alive.end(), this), g_alive.end());
    if (g_current == this)
        g_current = std::find(g_alive.begin(), g_alive.end(), previous_) != g_alive.end() ? previous_ : nullptr;
}

// --- clock --------------------------------------------------------------------------------

void Engine::step_frame() {
    CurrentEngine self(this);
    const std::int64_t prev = now_us_;
    ++frame_;
    now_us_ = frame_start_us(frame_, config_.frame_rate);
    const std::int64_t dt = now_us_ - prev;
    frame_us_ = dt;
    frame_time_ = static_cast<float>(dt) / 1e6f;

    if (physics_) {
        // The backend appends to this list, so last frame's entries must go first.
        trigger_entries_.clear();
        physics_->step(*world_, dt, trigger_entries_);
        for (const TriggerEntry& e : trigger_entries_) dispatch_trigger(e.volume, e.body);
    }
    world_->run_starts();
    world_->run_updates();
    // Routines resume after the updates, measured against the time this frame has just reached.
    world_->scheduler().resume_due(now_us_);
    // Indexed because a service may add another while it runs, which can move the vector's
    // storage; the new one is then called in this same frame.
    for (std::size_t i = 0; i < frame_services_.size(); ++i) frame_services_[i]->on_frame(now_us_);
    world_->flush();
    // A press or release lasts one frame: cleared only after updates, routines and services could
    // read it.
    pointer_.pressed = false;
    pointer_.released = false;
    // Last, so that a scene change does not empty the world while its components are still
    // running.
    finish_loads();
}

void Engine::add_frame_service(FrameService* s) {
    if (s && std::find(frame_services_.begin(), frame_services_.end(), s) == frame_services_.end())
        frame_services_.push_back(s);
}

void Engine::remove_frame_service(FrameService* s) {
    frame_services_.erase(std::remove(frame_services_.begin(), frame_services_.end(), s), frame_services_.end());
}

void Engine::advance(double seconds) { advance_us(std::llround(seconds * 1e6)); }

void Engine::advance_us(std::int64_t us) {
    // Only whole frames are run, so the clock can pass the target: from 0 at a rate of 60, 20000
    // us takes two frames and ends at 33333. Zero or less runs none.
    const std::int64_t target = now_us_ + us;
    while (now_us_ < target) step_frame();
}

// --- scenes -------------------------------------------------------------------------------

void Engine::register_scene(std::string name, SceneBuilder builder) { scenes_[std::move(name)] = std::move(builder); }

bool Engine::has_scene(std::string_view name) const { return scenes_.find(name) != scenes_.end(); }

void Engine::request_load(std::string_view name) {
    if (!has_scene(name)) {
        std::fprintf(stderr, "sufia: no scene named \"%.*s\"\n", static_cast<int>(name.size()), name.data());
        return;
    }
    // Only noted here; finish_loads acts on it at the end of the frame, and a later request
    // replaces an earlier one.
    pending_load_ = std::string(name);
}

SceneLoad Engine::request_async_load(std::string_view name) {
    auto done = std::make_shared<bool>(false);
    if (!has_scene(name)) {
        std::fprintf(stderr, "sufia: no scene named \"%.*s\"\n", static_cast<int>(name.size()), name.data());
        return SceneLoad(done);  // never done: the caller keeps waiting, as with a lost load
    }
    // A background load takes a frame of its own before the new scene replaces the old.
    async_loads_.push_back({std::string(name), done, 1});
    return SceneLoad(done);
}

bool Engine::load_now(std::string_view name) {
    if (!has_scene(name)) return false;
    // Takes effect at once, not at the frame's end, so it must not be called from inside
    // step_frame, whose steps work on the world this empties.
    replace_scene(std::string(name));
    return true;
}

void Engine::build(const std::function<void()>& builder) {
    // The builder may reach the engine through current(), so this one is in charge while it runs.
    CurrentEngine self(this);
    world_->begin_build();
    builder();
    world_->end_build();
}

void Engine::restart_run(std::uint64_t seed) {
    config_.seed = seed;
    // The same seed derivation as in the constructor: seed 5 gives 11 for play and 12 for
    // decoration. The world and queued loads are left as they are.
    play_.reseed(seed * 2 + 1);
    decoration_.reseed(seed * 2 + 2);
    now_us_ = 0;
    frame_ = 0;
    tape_.clear();
    taping_ = true;
}

void Engine::replace_scene(const std::string& name) {
    // Old sounds and objects go first; the hook then runs on the emptied world with the new name
    // already set, before anything is built.
    if (audio_) audio_->stop_all();
    world_->clear();
    scene_name_ = name;
    if (scene_hook_) scene_hook_(name);
    auto it = scenes_.find(name);
    if (it != scenes_.end()) build(it->second);
}

void Engine::finish_loads() {
    std::string next = std::move(pending_load_);
    // Emptied before the new scene is built, so a load its builder requests is kept for the next
    // frame's end.
    pending_load_.clear();
    std::shared_ptr<bool> done;
    for (auto it = async_loads_.begin(); it != async_loads_.end();) {
        // An entry starts at 1: the first pass leaves 0 and it waits, the second gives -1 and it
        // is due.
        if (--it->frames_left < 0) {
            // A direct request wins over background loads, and the earliest due one wins among
            // those; the others are still marked done and dropped.
            if (next.empty()) next = it->name;
            *it->done = true;
            it = async_loads_.erase(it);
        } else {
            ++it;
        }
    }
    if (!next.empty()) replace_scene(next);
}

void Engine::set_physics(PhysicsBackend* p) {
    physics_ = p;
    world_->set_physics_tracking(p != nullptr);
}

// --- triggers -----------------------------------------------------------------------------

void Engine::dispatch_trigger(Object volume, Object body) {
    // An earlier entry's handler in the same frame may have destroyed either object or switched
    // the volume off.
    if (!volume || !body || !volume.active()) return;
    if (Observer* o = world_->observer()) o->triggered(volume, body);
    auto comps = world_->components(volume);
    // Handlers may change the volume's component list, so the loop walks a copy.
    std::vector<Component*> copy(comps.begin(), comps.end());
    for (Component* c : copy) {
        if (!volume) break;  // an earlier handler destroyed the volume
        c->on_trigger_enter(body);
    }
}

// --- assets -------------------------------------------------------------------------------

Texture Engine::texture(std::string_view name) {
    if (name.empty()) return {};
    auto [it, added] = texture_ids_.try_emplace(std::string(name), 0);
    if (added) {
        // The id is the index the name is about to take, so this must be read before the name is
        // appended.
        it->second = static_cast<std::uint32_t>(texture_names_.size());
        texture_names_.emplace_back(name);
    }
    return Texture{it->second};
}

SoundClip Engine::sound(std::string_view name) {
    if (name.empty()) return {};
    auto [it, added] = sound_ids_.try_emplace(std::string(name), 0);
    if (added) {
        it->second = static_cast<std::uint32_t>(sound_names_.size());
        sound_names_.emplace_back(name);
    }
    return SoundClip{it->second};
}

const std::string& Engine::texture_name(Texture t) const {
    return t.id < texture_names_.size() ? texture_names_[t.id] : kUnknown;
}
const std::string& Engine::sound_name(SoundClip s) const {
    return s.id < sound_names_.size() ? sound_names_[s.id] : kUnknown;
}

void Engine::log_sound(Object source, SoundClip clip) {
    // Entry 100,001 drops the oldest 50,000, leaving 50,001.
    sound_log_.push_back({now_us_, source, clip});
    // Long headless runs hear many clips; keep the log bounded.
    if (sound_log_.size() > 100'000) sound_log_.erase(sound_log_.begin(), sound_log_.begin() + 50'000);
}

// Counts only what the log still holds, so after a trim the result can fall.
std::size_t Engine::count_sound(SoundClip clip) const {
    std::size_t n = 0;
    for (const auto& e : sound_log_) n += e.clip == clip;
    return n;
}

}  // namespace sufia
