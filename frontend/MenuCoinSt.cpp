/*
 * Drops a pair of coins, waits, then starts the same routine again in place of a loop.
 */
#include "frontend/MenuCoinSt.h"

namespace sufia {

void MenuCoinSt::start() { start_routine(&MenuCoinSt::CountDouns); }

Routine MenuCoinSt::CountDouns() {
    spawn(CoinPrefab, Bornpoint);
    spawn(CoinPrefab, Bornpoint2);
    co_await wait(0.1);
    start_routine(&MenuCoinSt::CountDouns);
}

}  // namespace sufia
