// sufia in a browser page: the title scene in the page's canvas, the frame loop handed to the
// browser (one engine frame per 1/60 s of page time, as in the window), saved progress on the
// browser's persistent storage (IndexedDB through emscripten's file system) and the page's
// read-only `sufia` object fed by the exported readers at the end of this file.
//
// Start-up: main() mounts the save folder and asks the browser for its files; the game starts
// when they are in (or, when the browser keeps none, on a store in memory with a notice). The
// page holds the browser's lock on the save for its whole life (Web Locks); a second tab on
// the same save plays on its values without saving, and says so.

#include <emscripten.h>
#include <emscripten/html5.h>

#include <cstdio>
#include <cstdlib>
#include <memory>
#include <optional>
#include <string>
#include <string_view>

#include "app/WindowHost.h"
#include "app/web/PageReport.h"
#include "app/web/PageTextBox.h"
#include "app/session/Session.h"
#include "app/session/TimeRuns.h"
#include "board/SufiaData.h"
#include "engine/Engine.h"
#include "field/CoinMain.h"
#include "runtime/config/Config.h"
#include "runtime/config/SettingsWriter.h"
#include "runtime/input/BackKey.h"
#include "runtime/services/LocalGameServices.h"
#include "runtime/services/OnlineGameServices.h"
#include "runtime/services/UrlRule.h"
#include "runtime/store/SqliteStore.h"
#include "scenes/art/Art.h"
#include "scenes/sound/Synth.h"

namespace sufia {
namespace {

constexpr const char* kSaveFolder = "/save";

struct PageGame {
    PageGame(SqliteStore store, SessionSetup setup) : session(std::move(store), std::move(setup)) {}

    Session session;
    std::unique_ptr<WindowHost> host;
    web::PageTextBox text_box;  // the name card's field, typed on a phone's keyboard
    int flushed_changes = -1;

    // The medal stage's live bank, or nothing outside it.
    std::optional<std::int32_t> live_bank() {
        SufiaData* b = session.board();
        if (!b || b->timeStage) return std::nullopt;
        CoinMain* field = b->coinMain();
        if (!field) return std::nullopt;
        return field->CoinScore;
    }
    // Every committed write since the last flush goes to the browser's storage.
    void flush_if_written() {
        const int changes = session.store().database().total_changes();
        if (changes == flushed_changes) return;
        flushed_changes = changes;
        if (session.store().persistent())
            EM_ASM({ if (Module.sufiaFlush) Module.sufiaFlush(); });
    }
};

std::unique_ptr<PageGame> game;

void frame() {
    if (!game->host->frame()) {
        emscripten_cancel_main_loop();
        return;
    }
    // The medal stage keeps its own bank as it changes; what it wrote goes to the browser.
    game->flush_if_written();
}

EM_BOOL on_visibility(int, const EmscriptenVisibilityChangeEvent* e, void*) {
    if (!game || !game->host) return EM_FALSE;
    game->host->set_hidden(e->hidden);
    if (e->hidden) {
        // A hidden page may never come back (a closed tab, a phone reclaiming memory).
        game->host->save_progress();
        game->flush_if_written();
    }
    return EM_FALSE;
}

void notice(const char* text) {
    EM_ASM({ if (Module.sufiaNotice) Module.sufiaNotice(UTF8ToString($0)); }, text);
}

int start(bool storage, bool other_tab) {
    std::optional<SqliteStore> store;
    if (storage) {
        // A file there that cannot be used: the store says so, and so does the game's strip.
        // Another tab holding the save's lock: this one plays on its values, saving nothing.
        store = SqliteStore::open(std::string(kSaveFolder) + "/progress.db", StoreOpenOptions{.other_game = other_tab});
        if (other_tab) notice("Another tab is playing on this save: this one does not save.");
    } else {
        // The page has said why on the console.
        notice("Progress is not saved in this browser.");
        store = SqliteStore::in_memory();
    }
    // The run seed: the page address's ?seed=N, else a fresh one as on the desktop (shown in
    // the stage's exit window, so a run can be shared as ?seed=N).
    const auto seed = static_cast<std::uint64_t>(EM_ASM_DOUBLE({
        const s = new URLSearchParams(location.search).get("seed");
        if (s !== null && s.length < 16 && /^[0-9]+$/.test(s)) return Number(s);
        const r = new Uint32Array(1);
        crypto.getRandomValues(r);
        return r[0] + 1;
    }));
    // The settings file (the M key's state) lives in the saved folder too, when there is one.
    if (storage) setenv("XDG_CONFIG_HOME", (std::string(kSaveFolder) + "/config").c_str(), 1);
    SessionSetup setup;
    setup.seed = seed;
    setup.config = load_config("");
    // The online leaderboard: the build's address (-DSUFIA_ONLINE_URL=...), else the page
    // address's ?online=<address>, checked as the setting is; else offline. The page's own
    // origin is not assumed (a static file host is seldom the leaderboard server).
#ifdef SUFIA_ONLINE_URL
    if (setup.config.online_url.empty()) setup.config.online_url = SUFIA_ONLINE_URL;
#endif
    if (setup.config.online_url.empty()) {
        char asked[520] = {};
        EM_ASM({
            const s = new URLSearchParams(location.search).get("online");
            if (s !== null && s.length < 513) stringToUTF8(s, $0, $1);
        }, asked, static_cast<int>(sizeof asked));
        if (asked[0]) {
            if (const std::string why = online_url_problem(asked); why.empty()) setup.config.online_url = asked;
            else std::fprintf(stderr, "sufia: ?online=: %s; playing offline\n", why.c_str());
        }
    }
    // Each time-stage play is a run of its own whose result carries its replay; the menu's
    // Daily plays the day's stage, as on the desktop.
    setup.time_runs = true;
    setup.online = true;
    const bool start_muted = setup.config.muted;
    game = std::make_unique<PageGame>(std::move(*store), std::move(setup));
    Engine& engine = game->session.engine();
    WindowHostOptions options;
    // This build has no threads to make the art and sounds ahead of need: each is made when
    // it is first shown or played.
    options.images = [](std::string_view n) { return art::make_texture(n); };
    options.sounds = [](std::string_view n) { return synth::make_clip(n); };
    options.muted = start_muted;
    options.adverts = &game->session.adverts();
    options.leaderboard = &game->session.game_services();
    // The device's check of its stored results, between frames (the verdict is a write, so
    // the flush after the frame takes it to the browser's storage).
    options.between_frames = [] { game->session.between_frames(); };
    options.fill_tall = true;  // a phone's whole screen, see TallFit
    // The page's script notes how long each press waited for the browser to hand it over.
    options.press_lag_ms = [] {
        return static_cast<std::uint32_t>(EM_ASM_INT({ return window.sufiaPage ? sufiaPage.pressLag | 0 : 0; }));
    };
    options.online = game->session.online();
    options.text_box = &game->text_box;
    options.on_mute = [told = false](bool muted) mutable {
        const std::string why = save_mute_setting(default_config_path(), muted);
        if (why.empty()) {
            EM_ASM({ if (Module.sufiaFlush) Module.sufiaFlush(); });
        } else if (!told) {
            told = true;
            std::fprintf(stderr, "sufia: the sound setting is not saved (%s); it lasts for this visit\n", why.c_str());
        }
    };
    std::string error;
    game->host = WindowHost::open(engine, std::move(options), error);
    if (!game->host) {
        std::fprintf(stderr, "sufia: cannot draw in this page (%s)\n", error.c_str());
        notice("This browser cannot show the game (WebGL 2 is needed).");
        return 1;
    }
    // The page's Escape key and back gesture have their own meanings; the title stays open.
    game->host->input().on_back = [] { press_back(game->session.engine().world()); };
    web::attach_page_report(engine, *game->host);
    engine.load_now("Top");
    emscripten_set_visibilitychange_callback(nullptr, EM_FALSE, on_visibility);
    game->flush_if_written();
    emscripten_set_main_loop(frame, 0, 0);
    return 0;
}

}  // namespace
}  // namespace sufia

extern "C" {

void sufia_keep_sdl_helpers();  // web/page_library.js

// Called by the page once the save folder holds what the browser kept (storage = 1; 2 when
// another tab holds the save's lock), or when the browser keeps nothing (storage = 0).
EMSCRIPTEN_KEEPALIVE int sufia_start(int storage) { return sufia::start(storage != 0, storage == 2); }

// Readers behind the page's `sufia` object.
EMSCRIPTEN_KEEPALIVE int sufia_ready() { return sufia::game && sufia::game->host ? 1 : 0; }
EMSCRIPTEN_KEEPALIVE int sufia_bank() {
    if (!sufia::game) return -1;
    if (const auto bank = sufia::game->live_bank()) return *bank;
    return sufia::game->session.store().get("Coins", -1);
}
// The running stage's bank (the time stage's too), -1 outside a stage.
EMSCRIPTEN_KEEPALIVE int sufia_stage_bank() {
    sufia::SufiaData* b = sufia::game ? sufia::game->session.board() : nullptr;
    const sufia::CoinMain* field = b ? b->coinMain() : nullptr;
    return field ? field->CoinScore : -1;
}
EMSCRIPTEN_KEEPALIVE const char* sufia_scene() {
    return sufia::game ? sufia::game->session.engine().scene_name().c_str() : "";
}
EMSCRIPTEN_KEEPALIVE double sufia_seed() { return sufia::game ? static_cast<double>(sufia::game->session.seed()) : -1; }
EMSCRIPTEN_KEEPALIVE int sufia_time_left() {
    sufia::SufiaData* b = sufia::game ? sufia::game->session.board() : nullptr;
    return b && b->timeStage ? b->timeSts : -1;
}
// The running (or last) time-stage play's seed in decimal (a 64-bit seed does not fit a
// JavaScript number), "" before the first.
EMSCRIPTEN_KEEPALIVE const char* sufia_play_seed() {
    static std::string text;
    const sufia::TimeRuns* runs = sufia::game ? sufia::game->session.time_runs() : nullptr;
    text = runs && runs->plays_started() ? std::to_string(runs->play_seed()) : "";
    return text.c_str();
}
// Time-stage results kept with their replays.
EMSCRIPTEN_KEEPALIVE int sufia_results() {
    return sufia::game ? static_cast<int>(sufia::game->session.game_services().replays().size()) : 0;
}
// The online line ("" when offline by setting or all is sent) and the outbox's rows as
// "board status rank" lines, for the page's tests.
EMSCRIPTEN_KEEPALIVE const char* sufia_online() {
    static std::string text;
    sufia::OnlineGameServices* o = sufia::game ? sufia::game->session.online() : nullptr;
    text.clear();
    if (!o) return text.c_str();
    text = o->scores().status() + "\n";
    for (const sufia::OutboxEntry& e : o->scores().outbox())
        text += e.board + " " + e.status + " " + std::to_string(e.rank) + "\n";
    return text.c_str();
}
// The player's name on the server and whether it was picked ("" offline or before the server
// said it), for the page's tests.
EMSCRIPTEN_KEEPALIVE const char* sufia_online_name() {
    static std::string text;
    sufia::OnlineGameServices* o = sufia::game ? sufia::game->session.online() : nullptr;
    text = o ? o->scores().name().name + (o->scores().name().chosen ? "\n1" : "\n0") : "";
    return text.c_str();
}
EMSCRIPTEN_KEEPALIVE int sufia_persistent() { return sufia::game && sufia::game->session.store().persistent() ? 1 : 0; }
EMSCRIPTEN_KEEPALIVE double sufia_now() {
    return sufia::game ? static_cast<double>(sufia::game->session.engine().now_us()) / 1e6 : 0;
}
}

int main() {
    sufia_keep_sdl_helpers();
    // The leaderboard's local player; the browser has no user name to offer.
    setenv("USER", "Player", 1);
    // The page's script mounts the save folder, fills it and calls sufia_start.
    EM_ASM({ Module.sufiaMountSaves(UTF8ToString($0)); }, sufia::kSaveFolder);
    return 0;
}
