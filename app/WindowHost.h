#pragma once
// The window host: runs the engine in a window with the real backends (drawing, pointer and
// keys, sound). The simulation keeps its fixed step: real time is gathered and spent in whole
// engine frames (60 a second), whatever the display's rate; while the window has no focus,
// or is minimised, the clock and the sound stand still.
//
// The house adverts' banner and video card (AdvertOverlay) and the leaderboard screen
// (LeaderboardOverlay) are drawn over the scene and take the input while they show.
//
// Progress is written on every way out: the window closed, quit, SIGTERM or SIGINT (the
// handler only raises a flag; the next frame saves and stops), focus lost, and at the end of a
// screenshot run. Between those the medal stage writes its own bank as it changes.
//
// Keys: Escape = the back hook (the scene's BackKey, else close), F11 (or Alt+Enter) = fullscreen,
// M = sound off / on (shown by MuteOverlay; the host's owner keeps the state, on_mute).

#include <functional>
#include <memory>
#include <string>

#include "app/AdvertOverlay.h"
#include "app/Host.h"
#include "app/LeaderboardOverlay.h"
#include "app/MuteOverlay.h"
#include "app/OnlineNotice.h"
#include "app/Prewarm.h"
#include "app/StoreNotice.h"
#include "engine/Engine.h"
#include "runtime/audio/MixerAudio.h"
#include "runtime/config/OutputFile.h"
#include "runtime/input/Input.h"
#include "runtime/render/Renderer.h"
#include "runtime/render/Window.h"
#include "runtime/store/StopSignal.h"

namespace sufia {

class Session;

struct WindowHostOptions {
    WindowConfig window;  // = fit the display
    // = "": run on. Else a PNG of the frame after `after` simulated seconds, then stop; the
    // simulation then runs as fast as it can, not in real time.
    std::string screenshot;
    // = none: the screenshot's file is opened when it is written. Else the file, opened (and
    // so checked) before the run: what cannot take it is refused before any simulation.
    std::shared_ptr<OutputFile> screenshot_file;
    double after = 0;                          // = 0; seconds
    bool fixed_steps = false;                  // = false; true: one engine frame per displayed frame (tests)
    std::function<void()> on_back;             // = none: the scene's BackKey, else the window closes
    ImageSource images;                        // = the game's procedural art
    SoundSource sounds;                        // = the game's synthesised sounds
    std::string font_file;                     // = the build's UI font
    bool muted = false;                        // = false; the sound starts off (the settings' last M state)
    std::function<void(bool)> on_mute;         // = none; told the new state after each M key
    HouseAdverts* adverts = nullptr;           // = none; the house adverts whose banner and card show
    LocalGameServices* leaderboard = nullptr;  // = none; the game services whose screen shows
    std::function<void()> between_frames;      // = none; called after each displayed frame
    bool fill_tall = false;                    // = false: letterboxed; true: a taller screen is filled (a phone)
    OnlineGameServices* online = nullptr;      // = none; the online board and status beside them
    TextBox* text_box = nullptr;               // = none: names are typed with the window's keys
    // = none; how long the last press waited before the host was given it (ms): a browser
    // hands over the events of a long frame only after it, and a press is timed by when it
    // came (see UiPointer's in-sight rule), not by when it was handed over.
    std::function<std::uint32_t()> press_lag_ms;
};

class WindowHost {
public:
    // In window units (CSS pixels in a page): the smallest legible text and the smallest
    // touch target phones ask for. The window's own sizes are above both; a phone's are not.
    static constexpr float kMinTextUnits = 12, kMinTargetUnits = 44;

    // Null when no window can be shown; error then says why in a few words.
    static std::unique_ptr<WindowHost> open(Engine& engine, WindowHostOptions options, std::string& error);
    ~WindowHost();
    WindowHost(const WindowHost&) = delete;
    WindowHost& operator=(const WindowHost&) = delete;

    // One displayed frame: events, simulation, drawing. False once the host should stop
    // (closed, or the screenshot is taken).
    bool frame();
    // Frames until closed; 0, or 1 when the screenshot could not be written.
    int run();
    void close() { open_ = false; }
    // Writes what the running scene keeps (the medal stage's bank and field); does nothing
    // in other scenes.
    void save_progress();

    // Draws the current state and reads it back (screenshots and tests).
    FramePixels capture();
    bool paused() const { return !focused_ || minimised_ || hidden_; }
    // The page (or window) is out of sight: the clock and the sound stand still until it
    // shows again, and the time it was away is not made up for.
    void set_hidden(bool hidden) {
        hidden_ = hidden;
        audio_.pause(paused());
        last_tick_ = SDL_GetPerformanceCounter();
        sim_target_us_ = engine_.now_us();
    }
    bool muted() const { return muted_; }
    // Warmed pictures not yet handed to the renderer (tests: 0 once all are uploaded).
    std::size_t pictures_to_preload() const { return preload_.size(); }
    const MuteOverlay& mute_overlay() const { return mute_; }
    // The game services whose leaderboard screen shows from now on (none: no screen).
    void show_leaderboard_of(LocalGameServices* services) { ranking_.set_services(services); }
    void show_online(OnlineGameServices* online) {
        ranking_.set_online(online);
        online_notice_.set_online(online);
    }
    LeaderboardOverlay& ranking() { return ranking_; }
    const OnlineNotice& online_notice() const { return online_notice_; }

    Window& window() { return *window_; }
    Input& input() { return input_; }
    MixerAudio& audio() { return audio_; }
    Renderer& renderer() { return *renderer_; }

private:
    WindowHost(Engine& engine, WindowHostOptions options, std::unique_ptr<Window> window);
    void handle(const SDL_Event& e);
    void simulate();
    bool take_screenshot();
    void settle_after_load();
    void preload_pictures();
    void set_muted(bool muted);
    void fit_to_screen();

    Engine& engine_;
    WindowHostOptions options_;
    std::unique_ptr<Window> window_;
    std::unique_ptr<Renderer> renderer_;
    Input input_;
    MixerAudio audio_;
    AdvertOverlay adverts_;
    LeaderboardOverlay ranking_;
    MuteOverlay mute_;
    StoreNotice store_notice_;
    OnlineNotice online_notice_;
    std::vector<UiEntry> overlay();
    bool open_ = true;
    bool focused_ = true, minimised_ = false, hidden_ = false;
    bool muted_ = false;
    Volumes unmuted_;
    std::uint64_t last_tick_ = 0;
    std::int64_t sim_target_us_ = 0;
    int screenshot_result_ = 0;
    std::shared_ptr<Prewarm<PixelImage>> warm_pictures_;  // = none once all are uploaded
    std::vector<std::string> preload_;                    // the warmed pictures still to upload, in the worker's order
    std::string settled_scene_;                           // the scene whose load has been tidied up after (see frame)
    int frames_in_scene_ = 0;
};

// SIGTERM and SIGINT (install_stop_signals, runtime/store/StopSignal.h) ask every
// WindowHost to stop after saving.

// The game in a window: the scene `opt.stage` (else the title scene, or the window demo
// before the title exists), until the window is closed. The sound starts muted or not, and
// on_mute hears every switch of the M key. Returns the process's exit code.
int run_window(Session& session, const Options& opt, bool muted = false, std::function<void(bool)> on_mute = {});

}  // namespace sufia
