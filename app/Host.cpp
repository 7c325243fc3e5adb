#include "app/Host.h"

#include <SDL.h>

#include <cstdio>
#include <ctime>
#include <filesystem>
#include <random>

#include "app/WindowHost.h"
#include "app/session/Session.h"
#include "app/sim/Daily.h"
#include "runtime/config/Config.h"
#include "runtime/config/SettingsWriter.h"
#include "runtime/store/SqliteStore.h"
#include "runtime/store/StopSignal.h"

namespace sufia {

std::uint64_t fresh_seed() {
    std::random_device entropy;
    std::uint64_t s = 0;
    while (s == 0) s = entropy() % 4'294'967'295u + 1;
    return s;
}

int run(const Options& opt) {
    const std::uint64_t seed = opt.seed_given ? opt.seed : fresh_seed();
    if (opt.daily) {
        // The day's stage plays the day's seed, the one its exit window shows.
        const std::string day = sim::utc_day(std::time(nullptr));
        std::printf("sufia: the daily stage of %s, seed %llu\n", day.c_str(),
                    static_cast<unsigned long long>(sim::daily_seed(day)));
    } else {
        std::printf("sufia: run seed %llu (--seed %llu plays it again)\n", static_cast<unsigned long long>(seed),
                    static_cast<unsigned long long>(seed));
    }
    std::fflush(stdout);
    // From here on SIGTERM and SIGINT end the run through the frame loop, which saves first.
    install_stop_signals();
    SqliteStore store = SqliteStore::open(data_directory(opt.data_dir) / "progress.db");
    // Asked to stop while the save was checked: nothing was played, so nothing is to be saved,
    // and the window is not opened only to close again.
    if (stop_requested()) return 0;
    SessionSetup setup;
    setup.seed = seed;
    setup.config = load_config(opt.config);
    setup.time_runs = true;
    setup.online = true;
    setup.daily_first = opt.daily;
    const bool start_muted = setup.config.muted;
    Session session(std::move(store), std::move(setup));
    // The title's Quit: the same way out as closing the window (the frame loop saves first).
    session.engine().set_quit([] {
        SDL_Event e{};
        e.type = SDL_QUIT;
        SDL_PushEvent(&e);
    });
    Options window = opt;
    window.stage = Session::scene_of(opt.daily ? "time" : opt.stage);
    // The M key's state is kept in the settings file; a file that cannot take it costs one
    // line, once, and the switch still works for this run.
    const std::filesystem::path settings = opt.config.empty() ? default_config_path() : std::filesystem::path(opt.config);
    bool told = false;
    auto keep_mute = [settings, told](bool muted) mutable {
        const std::string why = save_mute_setting(settings, muted);
        if (why.empty() || told) return;
        told = true;
        std::fprintf(stderr, "sufia: the sound setting is not saved in %s (%s); it lasts for this run\n",
                     settings.string().c_str(), why.c_str());
    };
    return run_window(session, window, start_muted, keep_mute);
}

}  // namespace sufia
