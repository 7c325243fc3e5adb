#pragma once
// The desktop's game services: a local player, signed in from the user's login name, and
// local leaderboards kept in the same SQLite file as the saved progress (one row per report:
// leaderboard identifier, player, score, time). The leaderboard screen is a model the window
// draws: the best ten of the configured leaderboard, highest first, earlier reports first on
// equal scores. Callbacks are called before the call returns (a local report ends at once).

#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "platform/Services.h"
#include "runtime/store/Database.h"

struct sqlite3_stmt;

namespace sufia {

struct LeaderboardEntry {
    int rank = 0;  // from 1
    std::string player;
    std::int64_t score = 0;
    std::int64_t reported_at = 0;  // seconds since 1970
    bool verified = false;         // its replay re-ran to the same score and state
    std::int64_t id = 0;
};

// What a time-stage result carries: the replay of the play (its text), the rules version it
// was played under, the state hash it ended in, and the UTC day of a daily stage ("" if not).
struct RunRecord {
    std::string replay;
    int rules_version = 0;
    std::string state_hash;
    std::string daily_day;  // YYYY-MM-DD
    std::string play;       // the server's play id of a ranked time play ("" on a local seed)
};

// A stored replay and what it claims, for the verifier.
struct StoredReplay {
    std::int64_t id = 0;
    std::string board;  // "time" or "daily"
    std::int64_t score = 0;
    int rules_version = 0;
    std::string replay, state_hash, verdict;
    std::string day;  // a daily result's UTC day (YYYY-MM-DD); "" for the time board
};

class LocalGameServices final : public GameServices {
public:
    using Clock = std::function<std::int64_t()>;  // seconds since 1970

    // db: the saved-progress database (SqliteStore::database()); empty keeps scores in
    // memory for this run. screen_board: the leaderboard the screen shows.
    LocalGameServices(Database db, std::string player_name, std::string screen_board, Clock clock = {});
    ~LocalGameServices() override;
    LocalGameServices(const LocalGameServices&) = delete;
    LocalGameServices& operator=(const LocalGameServices&) = delete;

    void initialise(const GameServicesSetup& setup) override;
    void activate() override;
    void sign_in(ServiceCallback done) override;
    // Refused (callback false, nothing kept) while no player is signed in, as an online
    // platform would.
    void report_score(std::int64_t score, std::string_view leaderboard_id, ServiceCallback done) override;
    void show_leaderboard() override;
    Standing last_standing() const override;

    bool signed_in() const { return signed_in_; }
    const std::string& player() const { return player_; }
    std::vector<LeaderboardEntry> best(std::string_view leaderboard_id, int limit = 10) const;
    // The day's daily-stage table: one row per player, the best score of the day.
    std::vector<LeaderboardEntry> best_daily(std::string_view day, int limit = 10) const;

    // --- replays: every result reported while a run source is set carries the source's record.
    // The record is taken here once per report, and the same record goes to the result sink
    // (the online outbox) after the local tables have it.
    using RunSource = std::function<std::optional<RunRecord>()>;
    void set_run_source(RunSource source) { run_source_ = std::move(source); }
    const RunSource& run_source() const { return run_source_; }
    using ResultSink = std::function<void(std::int64_t score, const RunRecord& run)>;
    void set_result_sink(ResultSink sink) { result_sink_ = std::move(sink); }
    std::vector<StoredReplay> replays() const;
    // The same one at a time: the ids, then each replay read alone, unless it is longer than
    // max_bytes (then nullopt with too_large set, and it is never read into memory).
    std::vector<std::int64_t> replay_ids() const;
    std::optional<StoredReplay> replay(std::int64_t id, std::size_t max_bytes, bool& too_large) const;
    // The result a replay belongs to, with the replay itself left unread ("").
    std::optional<StoredReplay> replay_entry(std::int64_t id) const;
    // The newest stored replay not yet checked, read alone; nothing when none is left. One
    // larger than max_bytes is marked rejected here and never read.
    std::optional<StoredReplay> next_unchecked(std::size_t max_bytes);
    // Reports taken since the services were made (a caller's cue to look for new rows).
    std::int64_t reports_taken() const { return reports_taken_; }
    // verdict: "verified", "rejected" or "other-rules".
    bool set_verdict(std::int64_t replay_id, std::string_view verdict);

    // --- the leaderboard screen
    bool screen_open() const { return screen_open_; }
    const std::string& screen_board() const { return screen_board_; }
    const std::vector<LeaderboardEntry>& screen_rows() const { return screen_rows_; }
    void close_screen() { screen_open_ = false; }

    // The login name of the desktop user, or "Player".
    static std::string local_player_name();

private:
    bool store(std::int64_t score, std::string_view leaderboard_id);
    bool store_daily(std::int64_t score, const RunRecord& run);
    bool store_replay(std::string_view board, std::int64_t entry_id, const RunRecord& run);
    std::vector<LeaderboardEntry> rows(sqlite3_stmt* st) const;

    // The last report, for its standing: the board ("time" or "daily"), which leaderboard or
    // day, its row (0 when the day's better score stayed and nothing was written).
    struct LastReport {
        std::string board, key;
        std::int64_t score = 0, entry_id = 0;
    };
    std::optional<LastReport> last_;
    std::int64_t last_daily_id_ = 0;
    std::int64_t reports_taken_ = 0;

    Database db_;
    bool ready_ = false;  // the table exists
    std::string player_;
    std::string screen_board_;
    Clock clock_;
    RunSource run_source_;
    ResultSink result_sink_;
    bool initialised_ = false, active_ = false, signed_in_ = false;
    bool screen_open_ = false;
    std::vector<LeaderboardEntry> screen_rows_;
};

}  // namespace sufia
