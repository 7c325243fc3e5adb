#pragma once
// Engine: the headless game engine. One virtual clock in integer microseconds advanced in
// fixed frames (frame n is at n * 1e6 / frame_rate us, so 60 frames are exactly one second);
// the object world; the routine scheduler; animation playback; scene loading by name; the
// random streams; the game's own state (GameState: the values that outlive scene loads); and
// the services handed to the game. The window host and the headless simulator drive the same
// engine with step_frame(). Engines live on the one game thread (engine/GameThread.h); the
// one in charge, which the game's free functions reach, is switched by CurrentEngine.
//
// Order of one frame:
//   1. clock moves on one step
//   2. physics step, then trigger entries dispatched to the volumes' components
//   3. start() of components not yet started
//   4. update() of every active component (animators move on here and fire their events)
//   5. waiting routines that are due resume
//   6. destroyed objects are freed (the one fixed point), pointer edges cleared
//   7. a requested scene load replaces the scene

#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <string>
#include <unordered_map>
#include <vector>

#include "engine/Backends.h"
#include "engine/Random.h"
#include "engine/World.h"
#include "platform/Game.h"

namespace sufia {

struct EngineConfig {
    std::uint64_t seed = 1;  // = 1; the run seed: play and decoration streams derive from it
    int frame_rate = 60;     // = 60; fixed frames per second
};

struct SoundEvent {
    std::int64_t time_us;
    Object source;
    SoundClip clip;
};

class Engine {
public:
    explicit Engine(EngineConfig config = {});
    ~Engine();
    Engine(const Engine&) = delete;
    Engine& operator=(const Engine&) = delete;

    // The engine the game's free functions reach: the one running a frame or building, else
    // the one a CurrentEngine put in charge, else the one made last.
    static Engine* current();

    World& world() { return *world_; }
    // The game's values that outlive scene loads, this engine's own (platform/GameState.h).
    GameState& game_state() { return state_; }
    const GameState& game_state() const { return state_; }

    // --- clock
    std::int64_t now_us() const { return now_us_; }
    std::int64_t frame() const { return frame_; }
    int frame_rate() const { return config_.frame_rate; }
    float frame_time() const { return frame_time_; }
    std::int64_t frame_micros() const { return frame_us_; }
    void step_frame();
    void advance(double seconds);  // runs frames until the clock has moved that far
    void advance_us(std::int64_t us);
    // Runs frames until pred() holds or max_frames have run; returns whether it held.
    template <class Pred>
    bool step_until(int max_frames, Pred pred) {
        for (int i = 0; i < max_frames; ++i) {
            if (pred()) return true;
            step_frame();
        }
        return pred();
    }

    // --- random streams
    RandomStream& play_random() { return play_; }
    RandomStream& decoration_random() { return decoration_; }
    std::uint64_t seed() const { return config_.seed; }

    // --- runs
    // A host may start a scene as a run of its own, as if on a fresh engine: the clock and the
    // frame count at 0 and the streams drawn from `seed`. A replay of that scene on a fresh
    // engine then plays out the same. Called from the scene hook, before the scene builds.
    void restart_run(std::uint64_t seed);
    // The player's moves since the run restarted, each with the frame it came in on: what a
    // replay of the run holds. The scene's buttons and strips tape them.
    struct TapedInput {
        std::int64_t frame;
        std::string kind;
        int arg;
    };
    void tape_input(std::string_view kind, int arg) {
        if (taping_) tape_.push_back({frame_, std::string(kind), arg});
    }
    const std::vector<TapedInput>& tape() const { return tape_; }
    bool taping() const { return taping_; }
    // The UTC day (YYYY-MM-DD) of the day's stage while one is played, else "": the stage
    // marks itself with it. Set by the host from the scene hook; no rule reads it.
    void set_run_day(std::string day) { run_day_ = std::move(day); }
    const std::string& run_day() const { return run_day_; }
    // How the game ends itself, where the host lets it (a desktop window; a page is closed by
    // its browser): the title offers Quit only when one is set.
    void set_quit(std::function<void()> quit) { quit_ = std::move(quit); }
    bool can_quit() const { return static_cast<bool>(quit_); }
    void quit() const {
        if (quit_) quit_();
    }
    void stop_taping() { taping_ = false; }
    // Called with each scene's name once the old scene is gone and before the new one builds.
    using SceneHook = std::function<void(const std::string& scene)>;
    void set_scene_hook(SceneHook hook) { scene_hook_ = std::move(hook); }

    // --- scenes
    using SceneBuilder = std::function<void()>;
    void register_scene(std::string name, SceneBuilder builder);
    bool has_scene(std::string_view name) const;
    void request_load(std::string_view name);
    SceneLoad request_async_load(std::string_view name);
    // Replaces the scene now (host start-up and tests); false for an unknown name.
    bool load_now(std::string_view name);
    // Builds content into the current scene, running activation hooks at the end.
    void build(const std::function<void()>& builder);
    const std::string& scene_name() const { return scene_name_; }

    // --- input
    PointerState& pointer() { return pointer_; }

    // --- services and backends (not owned; may be null)
    void set_store(IntStore* s) { store_ = s; }
    IntStore* store() const { return store_; }
    void set_field_store(FieldStore* f) { field_store_ = f; }
    FieldStore* field_store() const { return field_store_; }
    void set_url_opener(UrlOpener* u) { url_ = u; }
    UrlOpener* url_opener() const { return url_; }
    void set_adverts(AdvertService* a) { adverts_ = a; }
    AdvertService* adverts() const { return adverts_; }
    void set_game_services(GameServices* g) { game_services_ = g; }
    GameServices* game_services() const { return game_services_; }
    void set_service_settings(ServiceSettings s) { service_settings_ = std::move(s); }
    const ServiceSettings& service_settings() const { return service_settings_; }
    // Services that deliver their events from the frame (after the routines, before the
    // flush), so that handlers run on the game thread at one known point.
    void add_frame_service(FrameService* s);
    void remove_frame_service(FrameService* s);
    // Also turns on the world's queue of physics components for the backend.
    void set_physics(PhysicsBackend* p);
    PhysicsBackend* physics() const { return physics_; }
    void set_audio(AudioBackend* a) { audio_ = a; }
    AudioBackend* audio() const { return audio_; }

    // --- triggers: a body entering a volume (physics backend, or tests by hand)
    void dispatch_trigger(Object volume, Object body);

    // --- assets
    Texture texture(std::string_view name);
    SoundClip sound(std::string_view name);
    const std::string& texture_name(Texture t) const;
    const std::string& sound_name(SoundClip s) const;

    // --- what was heard (tests and the simulator read it)
    void log_sound(Object source, SoundClip clip);
    const std::vector<SoundEvent>& sound_log() const { return sound_log_; }
    void clear_sound_log() { sound_log_.clear(); }
    std::size_t count_sound(SoundClip clip) const;

private:
    void finish_loads();
    void replace_scene(const std::string& name);

    EngineConfig config_;
    std::unique_ptr<World> world_;
    std::int64_t now_us_ = 0;
    std::int64_t frame_ = 0;
    float frame_time_;
    std::int64_t frame_us_ = 0;
    RandomStream play_, decoration_;
    SceneHook scene_hook_;
    bool taping_ = false;
    std::vector<TapedInput> tape_;
    std::string run_day_;
    std::function<void()> quit_;
    std::map<std::string, SceneBuilder, std::less<>> scenes_;
    std::string scene_name_;
    std::string pending_load_;
    struct AsyncLoad {
        std::string name;
        std::shared_ptr<bool> done;
        int frames_left;
    };
    std::vector<AsyncLoad> async_loads_;
    PointerState pointer_;
    IntStore* store_ = nullptr;
    FieldStore* field_store_ = nullptr;
    UrlOpener* url_ = nullptr;
    AdvertService* adverts_ = nullptr;
    GameServices* game_services_ = nullptr;
    ServiceSettings service_settings_;
    std::vector<FrameService*> frame_services_;
    PhysicsBackend* physics_ = nullptr;
    AudioBackend* audio_ = nullptr;
    std::vector<TriggerEntry> trigger_entries_;
    std::vector<std::string> texture_names_{""}, sound_names_{""};
    std::unordered_map<std::string, std::uint32_t> texture_ids_, sound_ids_;
    std::vector<SoundEvent> sound_log_;
    GameState state_;
    Engine* previous_ = nullptr;
};

// Puts an engine in charge (or none, for a game about to be made beside the running one) for
// its lifetime and the one found back at its end, also when what it covers throws.
class CurrentEngine {
public:
    explicit CurrentEngine(Engine* e);
    ~CurrentEngine();
    CurrentEngine(const CurrentEngine&) = delete;
    CurrentEngine& operator=(const CurrentEngine&) = delete;

private:
    Engine* outer_;
};

}  // namespace sufia
