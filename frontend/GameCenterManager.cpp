#include "frontend/GameCenterManager.h"

#include "platform/Game.h"

namespace sufia {

namespace {
// The service answers on the game thread, within the frame of the engine that asked.
void ReportDone(bool success) {
    game_state().report = success ? GameCenterManager::Report::Recorded : GameCenterManager::Report::Refused;
}
}  // namespace

GameCenterManager::Report GameCenterManager::lastReport() { return game_state().report; }

void GameCenterManager::connect() {
    GameServices& services = game_services();
    const GameServicesSetup setup{};  // the default configuration, no options
    services.initialise(setup);
    services.activate();
    services.sign_in(&GameCenterManager::ProcessAuthentication);
}

void GameCenterManager::registRanking(std::string leaderboardID, int score) {
    game_state().report = Report::Pending;  // the service may answer later
    game_services().report_score(static_cast<std::int64_t>(score), leaderboardID, &ReportDone);
}

void GameCenterManager::showRanking() { game_services().show_leaderboard(); }

void GameCenterManager::ProcessAuthentication(bool /*success*/) {}

const std::string& GameCenterManager::leaderboardID() { return service_settings().leaderboard_id; }

}  // namespace sufia
