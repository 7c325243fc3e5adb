#pragma once
// The game's session with a window on SDL's off-screen driver, online against a sufia-server on
// a loopback port: what the window tests against a real server open and drive.

#include <dlfcn.h>
#include <link.h>

#include <chrono>
#include <cstddef>
#include <functional>
#include <memory>
#include <string>
#include <thread>

#include "app/WindowHost.h"
#include "app/session/Session.h"
#include "runtime/config/Config.h"
#include "runtime/services/OnlineGameServices.h"
#include "runtime/store/SqliteStore.h"

namespace sufia::server::test {

struct Game {
    std::unique_ptr<Session> session;
    std::unique_ptr<WindowHost> host;
    OnlineScores& scores() { return session->online()->scores(); }
    NameOverlay& card() { return host->ranking().naming(); }
};

// The software OpenGL driver leaks a little on each context it makes; the leak checker knows it
// by the driver's name, which it can no longer tell once the driver was unloaded when the first
// game's window closed. So the driver stays loaded for the rest of the run.
inline void keep_graphics_driver_loaded() {
    dl_iterate_phdr(
        [](dl_phdr_info* info, std::size_t, void*) {
            const std::string name = info->dlpi_name ? info->dlpi_name : "";
            if (name.find("_dri.so") != std::string::npos) dlopen(name.c_str(), RTLD_NOW | RTLD_NOLOAD | RTLD_NODELETE);
            return 0;
        },
        nullptr);
}

// The game as a player starts it, its progress in dir and online at the server on port, on the
// top menu; host is empty where no window with an OpenGL 3.3 core context can be made.
inline Game open_game(const std::string& dir, int port) {
    SessionSetup setup;
    setup.seed = 4242;
    setup.config = load_config("/nonexistent-settings-file-for-tests");
    setup.config.online_url = "http://127.0.0.1:" + std::to_string(port);
    setup.time_runs = true;
    setup.online = true;
    Game g;
    g.session = std::make_unique<Session>(SqliteStore::open(dir + "/progress.db"), std::move(setup));
    WindowHostOptions opt;
    opt.window.size = {720, 1280};
    opt.window.hidden = true;
    opt.fixed_steps = true;
    opt.leaderboard = &g.session->game_services();
    opt.online = g.session->online();
    std::string error;
    g.host = WindowHost::open(g.session->engine(), opt, error);
    keep_graphics_driver_loaded();
    if (g.host) g.session->start("TopMenu");
    return g;
}

// Window frames (each one engine frame) until done() or the wall-clock limit.
inline bool frames_until(Game& g, const std::function<bool()>& done, double seconds) {
    const auto until = std::chrono::steady_clock::now() + std::chrono::duration<double>(seconds);
    while (std::chrono::steady_clock::now() < until) {
        if (done()) return true;
        if (!g.host->frame()) return false;
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
    return done();
}

}  // namespace sufia::server::test
