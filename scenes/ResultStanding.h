#pragma once
// ResultStanding: on the time stage's result board, where the score stands: the player's best,
// this result's place on the device's board with a tick once its replay has been re-run to
// the same end, and, when the game is online, its place on the world board. The services may
// answer after the board shows (the re-run takes a while), so it looks twice a second.

#include "platform/Game.h"

namespace sufia {

class ResultStanding : public Behaviour<ResultStanding> {
public:
    Object best;   // = none; set by the scene: a UiText for the player's best
    Object local;  // = none; set by the scene: a UiText for the device's board and the re-run
    Object world;  // = none; set by the scene: a UiText for the world board

    void update() override;

private:
    double next_ = 0;
};

// The words for a standing, one short line each so that every one fits the result panel on a
// narrow phone: the best, the device's place with its re-run, and the world's ("" when there
// is nothing to say).
std::string best_standing_words(const Standing& s);
std::string local_standing_words(const Standing& s);
std::string world_standing_words(const Standing& s);

}  // namespace sufia
