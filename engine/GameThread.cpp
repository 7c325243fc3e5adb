/*
 * Claims the process for the first calling thread with one atomic exchange from the empty id, so
 * exactly one caller wins even when two threads race.
 */
#include "engine/GameThread.h"

#include <atomic>
#include <cstdio>
#include <cstdlib>
#include <thread>

namespace sufia {

namespace {
std::atomic<std::thread::id> g_game_thread{};
}

void expect_game_thread(const char* what) {
    const std::thread::id me = std::this_thread::get_id();
    std::thread::id none{};
    // A failed exchange loads the stored id into none, so none == me means this thread claimed the
    // mark earlier.
    if (g_game_thread.compare_exchange_strong(none, me) || none == me) return;
    std::fprintf(stderr, "sufia: %s on a second thread; the game runs on one thread per process\n", what);
    std::abort();
}

}  // namespace sufia
