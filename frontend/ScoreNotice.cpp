/*
 * Swaps two notes by how the last score report ended; a pending report still shows the usual one.
 */
#include "frontend/ScoreNotice.h"

#include "frontend/GameCenterManager.h"

namespace sufia {

void ScoreNotice::update() {
    const bool refused = GameCenterManager::lastReport() == GameCenterManager::Report::Refused;
    if (NotRecorded.active_self() != refused) NotRecorded.set_active(refused);
    if (Note.active_self() == refused) Note.set_active(!refused);
}

}  // namespace sufia
