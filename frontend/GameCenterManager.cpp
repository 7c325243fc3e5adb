#include "frontend/GameCenterManager.h"

#include "platform/Game.h"

namespace sufia {

namespace {
void ReportDone(bool /*success*/) {}
}  // namespace

void GameCenterManager::connect() {
    GameServices& services = game_services();
    const GameServicesSetup setup{};  // the default configuration, no options
    services.initialise(setup);
    services.activate();
    services.sign_in(&GameCenterManager::ProcessAuthentication);
}

void GameCenterManager::registRanking(std::string leaderboardID, int score) {
    game_services().report_score(static_cast<std::int64_t>(score), leaderboardID, &ReportDone);
}

void GameCenterManager::showRanking() { game_services().show_leaderboard(); }

void GameCenterManager::ProcessAuthentication(bool /*success*/) {}

const std::string& GameCenterManager::leaderboardID() { return service_settings().leaderboard_id; }

}  // namespace sufia
