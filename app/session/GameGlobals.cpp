/*
 * Copies the game-wide statics into a value and back, so that a GlobalsSwap on the stack can
 * exchange one game's set for another's and undo it on leaving scope.
 */
#include "app/session/GameGlobals.h"

#include "engine/Engine.h"
#include "field/CoinMain.h"
#include "frontend/AdMobBanner.h"

namespace sufia {

GameGlobals GameGlobals::now() {
    GameGlobals g;
    g.reach = CoinMain::REACHS;
    g.fever = CoinMain::FEVERS;
    g.fever_event = CoinMain::FEVER_EVENT;
    g.banners = AdMobBanner::BANNER_OBJ_LIST;
    g.report = GameCenterManager::lastReport();
    return g;
}

void GameGlobals::install() const {
    CoinMain::REACHS = reach;
    CoinMain::FEVERS = fever;
    CoinMain::FEVER_EVENT = fever_event;
    AdMobBanner::BANNER_OBJ_LIST = banners;
    GameCenterManager::restoreReport(report);
}

GlobalsSwap::GlobalsSwap(GameGlobals& mine, Engine* engine)
    : mine_(mine), outer_(GameGlobals::now()), outer_engine_(Engine::make_current(engine)) {
    mine_.install();
}

GlobalsSwap::~GlobalsSwap() {
    // What the slice left is saved first, since install() overwrites the same statics.
    mine_ = GameGlobals::now();
    outer_.install();
    Engine::make_current(outer_engine_);
}

}  // namespace sufia
