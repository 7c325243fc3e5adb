#pragma once
// The desktop's game services: a local player, signed in from the user's login name, and
// local leaderboards kept in the same SQLite file as the saved progress (one row per report:
// leaderboard identifier, player, score, time). The leaderboard screen is a model the window
// draws: the best ten of the configured leaderboard, highest first, earlier reports first on
// equal scores. Callbacks are called before the call returns (a local report ends at once).

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "platform/Services.h"

struct sqlite3;
struct sqlite3_stmt;

namespace sufia {

struct LeaderboardEntry {
    int rank = 0;  // from 1
    std::string player;
    std::int64_t score = 0;
    std::int64_t reported_at = 0;  // seconds since 1970
};

class LocalGameServices final : public GameServices {
public:
    using Clock = std::function<std::int64_t()>;  // seconds since 1970

    // db: the saved-progress database (SqliteStore::handle()); null keeps scores in memory
    // for this run. screen_board: the leaderboard the screen shows.
    LocalGameServices(sqlite3* db, std::string player_name, std::string screen_board,
                      Clock clock = {});
    ~LocalGameServices() override;
    LocalGameServices(const LocalGameServices&) = delete;
    LocalGameServices& operator=(const LocalGameServices&) = delete;

    void initialise(const GameServicesSetup& setup) override;
    void activate() override;
    void sign_in(ServiceCallback done) override;
    // Refused (callback false, nothing kept) while no player is signed in, as an online
    // platform would.
    void report_score(std::int64_t score, std::string_view leaderboard_id,
                      ServiceCallback done) override;
    void show_leaderboard() override;

    bool signed_in() const { return signed_in_; }
    const std::string& player() const { return player_; }
    std::vector<LeaderboardEntry> best(std::string_view leaderboard_id, int limit = 10) const;

    // --- the leaderboard screen
    bool screen_open() const { return screen_open_; }
    const std::string& screen_board() const { return screen_board_; }
    const std::vector<LeaderboardEntry>& screen_rows() const { return screen_rows_; }
    void close_screen() { screen_open_ = false; }

    // The login name of the desktop user, or "Player".
    static std::string local_player_name();

private:
    bool store(std::int64_t score, std::string_view leaderboard_id);

    sqlite3* db_ = nullptr;
    bool own_db_ = false;
    bool ready_ = false;  // the table exists
    std::string player_;
    std::string screen_board_;
    Clock clock_;
    bool initialised_ = false, active_ = false, signed_in_ = false;
    bool screen_open_ = false;
    std::vector<LeaderboardEntry> screen_rows_;
};

}  // namespace sufia
