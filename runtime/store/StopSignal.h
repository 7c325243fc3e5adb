#pragma once
// SIGTERM and SIGINT, once installed, ask the game to stop (it saves first) instead of ending
// it on the spot. Everything that can run long checks the request: the frame loop between
// steps, and every statement on a save (through SQLite's progress handler, see StoreCheck.h),
// so even a long check of a hostile save ends within a moment. A second signal ends the
// program at once, as if none had been installed.

namespace sufia {

void install_stop_signals();
bool stop_requested();
// The signal that asked (SIGTERM or SIGINT), 0 before one came.
int stop_signal();

}  // namespace sufia
