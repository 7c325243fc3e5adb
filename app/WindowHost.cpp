#include "app/WindowHost.h"

#include <algorithm>
#include <csignal>
#include <cstdio>
#include <optional>
#if defined(__GLIBC__)
#include <malloc.h>
#endif

#include "app/Prewarm.h"
#include "app/session/Session.h"
#include "field/CoinMain.h"
#include "runtime/input/BackKey.h"
#include "scenes/Registry.h"
#include "scenes/art/Art.h"
#include "scenes/sound/Clips.h"
#include "scenes/sound/Synth.h"

namespace sufia {

namespace {
// The clock keeps real time at any frame rate: a slow frame (a weak GPU drawing at 8 frames
// a second) is made up for by as many fixed steps as it took. Only a stall (a scene load, a
// debugger stop, a drag of the window) past half a second is dropped, so the game never
// races to catch up.
constexpr std::int64_t kMaxCatchUpUs = 500'000;
constexpr int kMaxStepsPerFrame = 31;

// The menu's pictures first (the player reaches the menu first), then the stage's.
std::vector<std::string> warm_picture_names() {
    std::vector<std::string> names = art::menu_names();
    for (std::string& n : art::stage_names()) names.push_back(std::move(n));
    return names;
}

std::int64_t frame_start_us(std::int64_t frame, int rate) { return frame * 1'000'000 / rate; }

float stored_volume(IntStore* store, const char* key, float fallback) {
    if (!store || !store->has(key)) return fallback;
    return static_cast<float>(std::clamp(store->get(key), 0, 100)) / 100.f;
}
}  // namespace

void WindowHost::save_progress() {
    for (Object o : engine_.world().objects())
        if (auto* field = o.get<CoinMain>()) field->saveStage();
}

WindowHost::WindowHost(Engine& engine, WindowHostOptions options, std::unique_ptr<Window> window)
    : engine_(engine), options_(std::move(options)), window_(std::move(window)), input_(engine),
      audio_(engine, options_.sounds), adverts_(engine), ranking_(engine), mute_(engine), store_notice_(engine),
      online_notice_(engine) {
    adverts_.set_adverts(options_.adverts);
    ranking_.set_services(options_.leaderboard);
    ranking_.set_text_box(options_.text_box);
    show_online(options_.online);
}

std::vector<UiEntry> WindowHost::overlay() {
    std::vector<UiEntry> all = adverts_.entries();
    for (UiEntry& e : ranking_.entries()) all.push_back(e);
    for (UiEntry& e : mute_.entries()) all.push_back(e);
    for (UiEntry& e : store_notice_.entries()) all.push_back(e);
    for (UiEntry& e : online_notice_.entries()) all.push_back(e);
    return all;
}

void WindowHost::set_muted(bool muted) {
    if (muted == muted_) return;
    muted_ = muted;
    if (muted_) {
        unmuted_ = audio_.volumes();
        audio_.set_volumes({0, unmuted_.music, unmuted_.effects});
    } else {
        audio_.set_volumes(unmuted_);
    }
}

std::unique_ptr<WindowHost> WindowHost::open(Engine& engine, WindowHostOptions options, std::string& error) {
    // The stage's art and every sound are made on a worker from start-up, so a stage's first
    // frame does not wait for them (the title and menu make their few pictures as they show);
    // the pictures are uploaded a few a frame as they come (see preload_pictures).
    std::shared_ptr<Prewarm<PixelImage>> pictures;
    if (!options.images) {
        pictures = std::make_shared<Prewarm<PixelImage>>([](std::string_view n) { return art::make_texture(n); },
                                                         warm_picture_names());
        options.images = [pictures](std::string_view n) { return pictures->take(n); };
    }
    if (!options.sounds) {
        auto warm = std::make_shared<Prewarm<PcmClip>>([](std::string_view n) { return synth::make_clip(n); },
                                                       synth::scene_clips());
        options.sounds = [warm](std::string_view n) { return warm->take(n); };
    }
    if (options.font_file.empty()) options.font_file = SUFIA_UI_FONT;
#if defined(__GLIBC__)
    // Software OpenGL runs a rasteriser thread per core, and each thread would get a heap
    // arena of its own that keeps its freed pages; two arenas cost the game far less memory.
    mallopt(M_ARENA_MAX, 2);
    // Pictures, sounds and the driver's buffers of a quarter megabyte and up get pages of
    // their own, given back when freed; left to itself the allocator raises this bound as
    // big blocks are freed and then lays pictures among small blocks, where their pages stay
    // resident after them (4 MB over a few stage loads).
    mallopt(M_MMAP_THRESHOLD, 256 * 1024);
#endif
    SDL_SetHint(SDL_HINT_APP_NAME, "sufia");  // names the sound stream in the desktop's mixer
    SDL_SetHint(SDL_HINT_TOUCH_MOUSE_EVENTS, "1");
    SDL_SetHint(SDL_HINT_MOUSE_TOUCH_EVENTS, "0");
    SDL_SetHint(SDL_HINT_VIDEO_X11_NET_WM_BYPASS_COMPOSITOR, "0");
    // The host's own handlers stop the game (and save) on SIGTERM and SIGINT, not SDL's.
    SDL_SetHint(SDL_HINT_NO_SIGNAL_HANDLERS, "1");
    std::unique_ptr<Window> window = Window::open(options.window, error);
    if (!window) return nullptr;
    // The window's icon: the gold sphere.
    PixelImage icon = pictures ? art::make_texture("sphere_7") : options.images("sphere_7");
    if (icon.width > 0) {
        if (SDL_Surface* s = SDL_CreateRGBSurfaceWithFormatFrom(icon.rgba.data(), icon.width, icon.height, 32,
                                                                icon.width * 4, SDL_PIXELFORMAT_ABGR8888)) {
            SDL_SetWindowIcon(window->sdl(), s);
            SDL_FreeSurface(s);
        }
    }
    std::unique_ptr<WindowHost> host(new WindowHost(engine, std::move(options), std::move(window)));
    if (pictures) host->preload_ = warm_picture_names();
    host->warm_pictures_ = std::move(pictures);
    host->renderer_ = Renderer::create(engine, host->options_.images, host->options_.font_file, error);
    if (!host->renderer_) return nullptr;
    host->renderer_->set_fill_tall(host->options_.fill_tall);
    if (!host->audio_.ready()) std::fprintf(stderr, "sufia: %s; playing silently\n", host->audio_.status().c_str());
    IntStore* store = engine.store();
    host->audio_.set_volumes({stored_volume(store, "volume_master", 1.f), stored_volume(store, "volume_music", 0.7f),
                              stored_volume(store, "volume_effects", 1.f)});
    if (!host->options_.screenshot.empty()) host->audio_.set_volumes({0, 0, 0});  // fast-forward: no din
    host->set_muted(host->options_.muted);
    host->mute_.set(host->options_.muted);
    engine.set_audio(&host->audio_);
    // Escape goes to the running scene's back key; a scene without one (the title) closes.
    host->input_.on_back = host->options_.on_back ? host->options_.on_back : [h = host.get()] {
        if (!press_back(h->engine_.world())) h->close();
    };
    host->last_tick_ = SDL_GetPerformanceCounter();
    host->sim_target_us_ = engine.now_us();
    return host;
}

WindowHost::~WindowHost() {
    audio_.stop_all();
    engine_.set_audio(nullptr);
}

void WindowHost::handle(const SDL_Event& e) {
    if (e.type == SDL_QUIT) {
        open_ = false;
        return;
    }
    if (e.type == SDL_WINDOWEVENT) {
        switch (e.window.event) {
        case SDL_WINDOWEVENT_FOCUS_LOST:
            focused_ = false;
            save_progress();  // the player may not come back
            break;
        case SDL_WINDOWEVENT_FOCUS_GAINED: focused_ = true; break;
        case SDL_WINDOWEVENT_MINIMIZED: minimised_ = true; break;
        case SDL_WINDOWEVENT_RESTORED:
        case SDL_WINDOWEVENT_MAXIMIZED: minimised_ = false; break;
        case SDL_WINDOWEVENT_CLOSE: open_ = false; break;
        default: break;
        }
        audio_.pause(paused());
    }
    if (e.type == SDL_KEYDOWN && !e.key.repeat) {
        const SDL_Keycode k = e.key.keysym.sym;
        if (k == SDLK_F11 || (k == SDLK_RETURN && (e.key.keysym.mod & KMOD_ALT))) {
            window_->toggle_fullscreen();
            return;
        }
        if (k == SDLK_m && !ranking_.typing()) {
            set_muted(!muted_);
            mute_.switched(muted_);
            if (options_.on_mute) options_.on_mute(muted_);
            return;
        }
    }
    if (adverts_.handle(e, window_->size()) || ranking_.handle(e, window_->size())) return;
    input_.handle(e, window_->size());
}

void WindowHost::simulate() {
    const std::uint64_t now = SDL_GetPerformanceCounter();
    const auto real_us = static_cast<std::int64_t>((now - last_tick_) * 1'000'000 / SDL_GetPerformanceFrequency());
    last_tick_ = now;
    if (paused()) {
        sim_target_us_ = engine_.now_us();
        return;
    }
    if (options_.fixed_steps) {
        engine_.step_frame();
        return;
    }
    sim_target_us_ += std::min(real_us, kMaxCatchUpUs);
    int steps = 0;
    while (frame_start_us(engine_.frame() + 1, engine_.frame_rate()) <= sim_target_us_ && steps < kMaxStepsPerFrame) {
        const std::int64_t before = engine_.now_us();
        engine_.step_frame();
        ++steps;
        if (engine_.now_us() < before) {  // a stage began as a run of its own, its clock at 0
            sim_target_us_ = engine_.now_us();
            break;
        }
    }
    if (steps == kMaxStepsPerFrame) sim_target_us_ = engine_.now_us();
}

FramePixels WindowHost::capture() {
    const Size d = window_->drawable();
    renderer_->draw(d, overlay());
    return renderer_->read_back(d);
}

bool WindowHost::take_screenshot() {
    // Screenshots do not wait for real time: the simulation runs to the moment at once.
    const auto target = static_cast<std::int64_t>(options_.after * 1e6);
    int n = 0;
    while (engine_.now_us() < target && open_ && !stop_requested()) {
        engine_.step_frame();
        audio_.prepare_new();
        if (++n % 60 == 0) {
            SDL_Event e;
            while (SDL_PollEvent(&e)) handle(e);
        }
    }
    save_progress();
    if (stop_requested()) {
        if (options_.screenshot_file) options_.screenshot_file->discard();  // no picture was taken
        return false;
    }
    input_.refresh();
    const FramePixels f = capture();
    const std::string why = options_.screenshot_file ? write_png(*options_.screenshot_file, f)
                                                     : write_png(options_.screenshot, f);
    if (why.empty()) {
        std::printf("sufia: screenshot of %.2f s in %s (%d x %d)\n", static_cast<double>(engine_.now_us()) / 1e6,
                    options_.screenshot.c_str(), f.width, f.height);
    } else {
        std::fprintf(stderr, "sufia: could not write the screenshot %s (%s)\n", options_.screenshot.c_str(), why.c_str());
        screenshot_result_ = 1;
    }
    return false;
}

bool WindowHost::frame() {
    SDL_Event e;
    while (SDL_PollEvent(&e)) {
        if (e.type == SDL_MOUSEBUTTONDOWN && options_.press_lag_ms)
            e.button.timestamp -= std::min(options_.press_lag_ms(), e.button.timestamp);
        handle(e);
    }
    if (stop_requested()) open_ = false;
    if (!open_) {
        save_progress();
        return false;
    }
    if (!options_.screenshot.empty()) return take_screenshot();
    simulate();
    fit_to_screen();
    input_.refresh();
    audio_.prepare_new();
    renderer_->draw(window_->drawable(), overlay());
    window_->present();
    preload_pictures();
    settle_after_load();
    if (options_.between_frames) options_.between_frames();
    if (paused()) window_->rest(30);  // nothing moves: no need to draw at full rate
    return open_;
}

void WindowHost::fit_to_screen() {
    const Size win = window_->size(), pixels = window_->drawable();
    const PixelRect box = letterbox(win);
    if (box.w <= 0 || win.h <= 0) return;
    input_.ui().set_min_target(kMinTargetUnits * kCanvasWidth / static_cast<float>(box.w));
    ranking_.set_window(win, kMinTextUnits * kCanvasWidth / static_cast<float>(box.w));
    renderer_->ui().set_min_text_pixels(kMinTextUnits * static_cast<float>(pixels.h) / static_cast<float>(win.h));
}

void WindowHost::settle_after_load() {
    if (engine_.scene_name() != settled_scene_) {
        settled_scene_ = engine_.scene_name();
        frames_in_scene_ = 0;
    }
    // A load frees the old scene and the pictures, sounds and texts made for the new one
    // leave freed scraps behind; a few frames in, hand the free pages back to the system so
    // that the resident size stays flat from load to load.
    // In a long visit, the field's coins and the changing texts churn the heap the same way,
    // so the free pages go back every ten seconds too.
    if (++frames_in_scene_ == 30 || frames_in_scene_ % 600 == 0) {
#if defined(__GLIBC__)
        malloc_trim(0);
#endif
    }
}

void WindowHost::preload_pictures() {
    // From start-up on, behind the title and the menu, the stage's pictures go to the
    // renderer as the worker makes them, a few a frame (an upload costs a millisecond or two
    // in software OpenGL), so that a stage's first frame has nothing left to make or upload.
    if (!warm_pictures_) return;
    constexpr int kPerFrame = 4;
    int uploaded = 0;
    while (!preload_.empty() && uploaded < kPerFrame) {
        std::optional<PixelImage> image;
        const Prewarm<PixelImage>::Poll got = warm_pictures_->poll(preload_.front(), image);
        if (got == Prewarm<PixelImage>::Poll::NotYet) return;  // the worker goes in this order
        if (got == Prewarm<PixelImage>::Poll::Made) {
            renderer_->ui().preload(preload_.front(), *image);
            ++uploaded;
        }
        preload_.erase(preload_.begin());
    }
    if (preload_.empty()) warm_pictures_.reset();
}

int WindowHost::run() {
    while (frame()) {
    }
    return screenshot_result_;
}

int run_window(Session& session, const Options& opt, bool muted, std::function<void(bool)> on_mute) {
    Engine& engine = session.engine();
    std::string stage = opt.stage;
    if (stage.empty()) stage = engine.has_scene("Top") ? "Top" : "WindowDemo";
    if (!engine.has_scene(stage)) {
        std::fprintf(stderr, "sufia: no scene named \"%s\"\n", stage.c_str());
        return 2;
    }
    WindowHostOptions wopt;
    wopt.screenshot = opt.screenshot;
    if (!opt.screenshot.empty()) {
        // The file first: one that cannot be written is said before a second is simulated.
        wopt.screenshot_file = std::make_shared<OutputFile>();
        if (const std::string why = wopt.screenshot_file->open(opt.screenshot); !why.empty()) {
            std::fprintf(stderr, "sufia: could not write the screenshot %s (%s)\n", opt.screenshot.c_str(), why.c_str());
            return 1;
        }
    }
    wopt.after = opt.after;
    wopt.window.allow_offscreen = !opt.screenshot.empty();  // a screenshot needs no display
    wopt.muted = muted;
    wopt.on_mute = std::move(on_mute);
    wopt.adverts = &session.adverts();
    wopt.leaderboard = &session.game_services();
    wopt.between_frames = [&session] { session.between_frames(); };
    wopt.online = session.online();
    std::string error;
    const std::shared_ptr<OutputFile> shot = wopt.screenshot_file;
    std::unique_ptr<WindowHost> host = WindowHost::open(engine, std::move(wopt), error);
    if (!host) {
        std::fprintf(stderr, "sufia: cannot open a window (%s); run with --headless to play without one\n",
                     error.c_str());
        if (shot) shot->discard();
        return 1;
    }
    engine.load_now(stage);
    return host->run();
}

}  // namespace sufia
