#pragma once
// ScoreNotice: on the time stage's result board, says so when the leaderboard did not take
// the score (no signed-in player, no leaderboard set, a failed write), in place of the
// board's usual note. The service may answer after the board shows, so it looks every frame.

#include "platform/Game.h"

namespace sufia {

class ScoreNotice : public Behaviour<ScoreNotice> {
public:
    Object Note;         // = none; set by the scene: the usual note, hidden when refused
    Object NotRecorded;  // = none; set by the scene: shown when refused
    void update() override;
};

}  // namespace sufia
