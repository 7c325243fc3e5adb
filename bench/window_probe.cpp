// A measuring tool for the game in a window: the wall time of every displayed frame and the
// process's resident memory, over repeated stage loads from the menu and a long play, with
// the sensible bot at the board. Runs on whatever SDL video driver is set (the off-screen
// driver, or an X server such as Xvfb); one engine step per displayed frame, as fast as the
// machine draws, so every frame's cost shows.
//
//   sufia_window_probe [--stage medal|time] [--loads N] [--visit SECONDS] [--play SECONDS]
//                      [--fill COINS]
//
// Prints, per load, the worst frame of the menu's load and of the stage's (from the request
// to one second after) and VmRSS after the visit, and the worst of those over all loads; then the frame times of the play (median,
// p99, worst, frames over 33 ms and over 100 ms) and VmRSS at its end. --fill drops that many
// coins onto the field as the play begins (a fever's worth and more at once), so the memory of
// a full field shows without waiting for the bot to earn one.

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <malloc.h>
#include <memory>
#include <string>
#include <vector>

#include "app/WindowHost.h"
#include "app/sim/Bot.h"
#include "app/sim/Player.h"
#include "board/SufiaData.h"
#include "field/CoinMain.h"
#include "runtime/config/Config.h"
#include "app/session/Session.h"
#include "runtime/store/SqliteStore.h"
#include "scenes/Registry.h"

using namespace sufia;

namespace {

// VmRSS (now) or VmHWM (the most the process has held), in KiB.
long status_kib(const char* key = "VmRSS:") {
    std::ifstream in("/proc/self/status");
    std::string line;
    while (std::getline(in, line))
        if (line.rfind(key, 0) == 0) return std::strtol(line.c_str() + 6, nullptr, 10);
    return -1;
}
long rss_kib() { return status_kib(); }

// Bytes the program holds on the heap now, in KiB (against VmRSS: what the allocator keeps).
long heap_in_use_kib() {
    const struct mallinfo2 m = mallinfo2();
    return static_cast<long>((m.uordblks + m.hblkhd) / 1024);
}

SufiaData* board_of(Engine& engine) {
    for (Object o : engine.world().objects())
        if (auto* b = o.get<SufiaData>()) return b;
    return nullptr;
}

double pct(std::vector<double> v, double p) {
    if (v.empty()) return 0;
    std::sort(v.begin(), v.end());
    return v[std::min(v.size() - 1, static_cast<std::size_t>(p * static_cast<double>(v.size())))];
}

struct Probe {
    Engine& engine;
    WindowHost& host;
    std::unique_ptr<sim::Bot> bot = sim::make_bot("sensible", 7);
    sim::MoveCounts moves;

    // One displayed frame with the bot's input, in milliseconds of wall time.
    double frame() {
        const auto t0 = std::chrono::steady_clock::now();
        if (SufiaData* b = board_of(engine))
            if (auto in = bot->decide(sim::view_of(engine, *b))) sim::apply_input(engine, *b, *in, moves);
        if (!host.frame()) std::exit(1);
        return std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - t0).count();
    }
    // The first frames after a load request, split into simulation, sound and drawing.
    void split_frames(int n) {
        using C = std::chrono::steady_clock;
        auto ms = [](C::time_point a, C::time_point b) {
            return std::chrono::duration<double, std::milli>(b - a).count();
        };
        for (int i = 0; i < n; ++i) {
            const auto t0 = C::now();
            engine.step_frame();
            const auto t1 = C::now();
            host.audio().prepare_new();
            const auto t2 = C::now();
            host.renderer().draw(host.window().drawable());
            const auto t3 = C::now();
            host.window().present();
            const auto t4 = C::now();
            std::printf(
                "  frame %d: simulate %.1f ms, sound %.1f ms, draw %.1f ms, present %.1f ms; pictures made "
                "in drawing %zu, texts %zu\n",
                i, ms(t0, t1), ms(t1, t2), ms(t2, t3), ms(t3, t4), host.renderer().ui().pictures_made_in_draw(),
                host.renderer().ui().cached_texts());
        }
    }
    std::vector<double> frames(double seconds) {
        std::vector<double> ms;
        const int n = static_cast<int>(seconds * engine.frame_rate());
        for (int i = 0; i < n; ++i) ms.push_back(frame());
        return ms;
    }
};

}  // namespace

int main(int argc, char** argv) {
    std::string stage = "MedalGame";
    int loads = 20;
    double visit = 10, play = 300;
    int split = 0, fill = 0;
    for (int i = 1; i + 1 < argc; i += 2) {
        const std::string k = argv[i], v = argv[i + 1];
        if (k == "--stage") stage = v == "time" ? "TimeGame" : "MedalGame";
        else if (k == "--loads") loads = std::atoi(v.c_str());
        else if (k == "--visit") visit = std::atof(v.c_str());
        else if (k == "--play") play = std::atof(v.c_str());
        else if (k == "--split") split = std::atoi(v.c_str());
        else if (k == "--fill") fill = std::atoi(v.c_str());
        else {
            std::fprintf(stderr, "sufia_window_probe: unknown option %s\n", k.c_str());
            return 2;
        }
    }
    std::printf("VmRSS at start %ld KiB\n", rss_kib());
    Session session(SqliteStore::in_memory(), SessionSetup{});
    Engine& engine = session.engine();
    WindowHostOptions opt;
    opt.adverts = &session.adverts();
    opt.leaderboard = &session.game_services();
    opt.window.size = {720, 1280};
    opt.fixed_steps = true;
    std::string error;
    const auto open0 = std::chrono::steady_clock::now();
    std::unique_ptr<WindowHost> host = WindowHost::open(engine, opt, error);
    if (!host) {
        std::fprintf(stderr, "sufia_window_probe: no window (%s)\n", error.c_str());
        return 1;
    }
    std::printf("VmRSS with the window open %ld KiB\n", rss_kib());
    engine.load_now("Top");
    Probe p{engine, *host, sim::make_bot("sensible", 7), {}};
    std::vector<double> title = p.frames(2);
    const double open_ms = std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - open0).count();
    std::printf("start-up to 2 s of title: %.0f ms wall, worst title frame %.1f ms, VmRSS %ld KiB\n", open_ms,
                pct(title, 1), rss_kib());

    if (split > 0) {
        engine.request_load("TopMenu");
        std::printf("the first menu load, frame by frame:\n");
        p.split_frames(split);
        p.frames(0.5);
        engine.request_load(stage);
        std::printf("the first stage load, frame by frame:\n");
        p.split_frames(split);
        p.frames(1);
    }
    double worst_stage_load = 0, worst_menu_load = 0;
    std::printf("load  worst-menu-frame-ms  worst-load-frame-ms  visit-p99-ms  VmRSS-KiB  heap-in-use-KiB  objects\n");
    for (int k = 1; k <= loads; ++k) {
        engine.request_load("TopMenu");
        const std::vector<double> menu = p.frames(0.5);
        engine.request_load(stage);
        std::vector<double> load = p.frames(1);
        std::vector<double> rest = p.frames(std::max(0.0, visit - 1));
        worst_menu_load = std::max(worst_menu_load, pct(menu, 1));
        worst_stage_load = std::max(worst_stage_load, pct(load, 1));
        std::printf("%4d  %19.1f  %19.1f  %12.1f  %9ld  %15ld  %5zu\n", k, pct(menu, 1), pct(load, 1), pct(rest, 0.99),
                    rss_kib(), heap_in_use_kib(), engine.world().objects().size());
        std::fflush(stdout);
    }

    if (loads > 0)
        std::printf("worst stage-load frame over %d loads: %.1f ms into the stage, %.1f ms back to the menu\n", loads,
                    worst_stage_load, worst_menu_load);

    if (play > 0) {
        engine.request_load("TopMenu");
        p.frames(0.5);
        engine.request_load(stage);
        p.frames(1);
        if (SufiaData* board = board_of(engine); board && fill > 0) {
            // Layers of 10 x 8 over the floor ahead of the pusher (the stage's axes: the field
            // turned half round), each a little higher, so that they fall into a heap.
            const Object coin = board->coinMain()->Coins;
            for (int i = 0; i < fill; ++i) {
                const float x = -3.0f + 0.65f * static_cast<float>(i % 10);
                const float z = 0.5f + 0.7f * static_cast<float>(i / 10 % 8);
                engine.world().clone_tree(coin, {-x, 1.0f + 0.25f * static_cast<float>(i / 80), -z}, Quat{});
            }
            std::printf("  dropped %d coins onto the field\n", fill);
        }
        // In steps of a minute, so that the resident size over the play shows.
        std::vector<double> ms;
        for (double done = 0; done < play; done += 60) {
            const std::vector<double> part = p.frames(std::min(60.0, play - done));
            ms.insert(ms.end(), part.begin(), part.end());
            std::printf("  play %.0f s: VmRSS %ld KiB, heap in use %ld KiB, texts %zu, pictures %zu, objects %zu\n",
                        done + std::min(60.0, play - done), rss_kib(), heap_in_use_kib(),
                        host->renderer().ui().cached_texts(), host->renderer().ui().cached_textures(),
                        engine.world().objects().size());
            std::fflush(stdout);
        }
        const auto over = [&](double t) { return std::count_if(ms.begin(), ms.end(), [t](double m) { return m > t; }); };
        std::printf(
            "play %.0f s (%zu frames): median %.1f ms, p99 %.1f ms, worst %.1f ms, over 33 ms: %ld, over "
            "100 ms: %ld; VmRSS %ld KiB (peak of the whole run %ld KiB); moves %d swaps %d slides %d "
            "rotations\n",
            play, ms.size(), pct(ms, 0.5), pct(ms, 0.99), pct(ms, 1), static_cast<long>(over(33)),
            static_cast<long>(over(100)), rss_kib(), status_kib("VmHWM:"), p.moves.swaps, p.moves.slides,
            p.moves.rotations);
    }
    return 0;
}
