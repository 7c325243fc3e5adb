/*
 * Forwards sign-in, score reports and the leaderboard screen to the platform's game services, and
 * keeps how a report ended in one file-level value. registRanking marks that value Pending,
 * ReportDone settles it when the service answers, and lastReport reads it.
 */
#include "frontend/GameCenterManager.h"

#include "platform/Game.h"

namespace sufia {

namespace {
GameCenterManager::Report g_report = GameCenterManager::Report::None;
void ReportDone(bool success) {
    g_report = success ? GameCenterManager::Report::Recorded : GameCenterManager::Report::Refused;
}
}  // namespace

GameCenterManager::Report GameCenterManager::lastReport() { return g_report; }
void GameCenterManager::restoreReport(Report r) { g_report = r; }

void GameCenterManager::connect() {
    GameServices& services = game_services();
    const GameServicesSetup setup{};  // the default configuration, no options
    services.initialise(setup);
    services.activate();
    services.sign_in(&GameCenterManager::ProcessAuthentication);
}

void GameCenterManager::registRanking(std::string leaderboardID, int score) {
    // Set before the call, so that an answer given from inside report_score is not overwritten by
    // Pending.
    g_report = Report::Pending;  // the service may answer later
    game_services().report_score(static_cast<std::int64_t>(score), leaderboardID, &ReportDone);
}

void GameCenterManager::showRanking() { game_services().show_leaderboard(); }

void GameCenterManager::ProcessAuthentication(bool /*success*/) {}

const std::string& GameCenterManager::leaderboardID() { return service_settings().leaderboard_id; }

}  // namespace sufia
