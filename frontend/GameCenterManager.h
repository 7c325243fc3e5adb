#pragma once
// GameCenterManager: the game's way to the game services (signed-in player, leaderboards and
// the platform's leaderboard screen). Class-level operations only; no result is examined and
// no leaderboard data is kept by the game.
//
// The leaderboard identifier is configuration: it is `leaderboard_id` of the `[leaderboard]`
// table of the configuration file, handed to the engine at start-up and read by game code as
// service_settings().leaderboard_id (platform/Game.h). The time stage passes that value
// (or leaderboardID(), the same thing) to registRanking at time-up.

#include <cstdint>
#include <string>

#include "platform/GameState.h"

namespace sufia {

class GameCenterManager {
public:
    // Sets up the game services and signs the local player in: by the host at start-up (a
    // stage may be the first scene) and again on every visit of the title.
    static void connect();
    // Reports a final score (widened to 64 bits) to the leaderboard of that identifier.
    static void registRanking(std::string leaderboardID, int score);
    // How the last report ended (kept in the engine's GameState), so that a result board can
    // say when a score was not kept.
    using Report = ScoreReport;
    static Report lastReport();
    // Opens the platform's leaderboard screen.
    static void showRanking();
    // Sign-in callback of connect; the outcome changes nothing in the game.
    static void ProcessAuthentication(bool success);

    // The configured leaderboard identifier.
    static const std::string& leaderboardID();
};

}  // namespace sufia
