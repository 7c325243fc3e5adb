#pragma once
// The game runs on one thread of its process, the game thread: the first engine made marks
// it, and every engine, frame and physics world after it must be on the same thread. Two
// games may share that thread (a replay re-run between the frames of the one being played,
// each with its own engine and state), but not two threads: the physics library keeps
// process-wide data, and a second game on a second thread crashed inside it. A service that
// re-runs replays in parallel does so in processes of its own (server/Worker.cpp).

namespace sufia {

// Marks the calling thread as the game thread when none is yet; aborts with a message saying
// what was done (`what`, e.g. "an engine made") when called from any other thread.
void expect_game_thread(const char* what);

}  // namespace sufia
