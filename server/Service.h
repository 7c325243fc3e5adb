#pragma once
// The leaderboard's data and its rules, the same on SQLite and PostgreSQL: players and their
// token hashes, the plays handed out with their seeds, the results with their replays (the
// queue of re-runs is the results still pending), and the boards, which hold verified
// results only: each player's best per board, with a count of entries per score and per
// bucket of 64 scores, so a rank is a sum over the few buckets and scores above it plus the
// ties before it, never a walk over the board.

#include <atomic>
#include <cstdint>
#include <map>
#include <optional>
#include <string>
#include <vector>

#include "runtime/services/PlayerName.h"
#include "server/Pool.h"
#include "server/Schema.h"
#include "server/Status.h"

namespace sufia::server {

struct NewResult {
    std::int64_t player = 0;
    std::string board;
    std::optional<std::int64_t> play;  // the time board's handed-out play, or a daily ticket
    std::uint64_t seed = 0;            // the replay's seed, checked against the play's
    std::int64_t min_wait = 0;         // a daily: seconds that must pass between its ticket and its post
    std::string inhuman;               // why its inputs look machine-made ("" when they do not)
    int rules_version = 0;
    std::int64_t score = 0;
    std::string state_hash;
    std::string replay;
};

enum class Submitted {
    Accepted,
    Duplicate,
    UnknownPlay,
    UsedPlay,
    ExpiredPlay,
    WrongSeed,
    Copied,    // another player posted this daily play first
    TooSoon,   // posted sooner after its daily ticket than the play lasts
    TooEarly,  // a ticketless daily from an account younger than the play: sent again later
};

struct SubmitOutcome {
    Submitted kind = Submitted::Accepted;
    std::int64_t result_id = 0;
    std::int64_t wait_seconds = 0;  // TooEarly: when it will be taken
};

// A player's ticket for one day's board: the earliest moment that day's plays could begin.
struct DailyTicket {
    std::int64_t id = 0;
    std::int64_t issued_at = 0;
    bool created = false;
};

// A result held back from its board until an operator has looked at it.
struct Review {
    std::int64_t result_id = 0, player = 0, score = 0, created_at = 0;
    std::string board;
    ResultStatus status = ResultStatus::Pending;
    std::string why;
};
enum class ReviewDone { Done, NoSuchReview };

struct Job {
    std::int64_t result_id = 0;
    std::string lease;  // this lease's own random name: only its holder writes the verdict
    std::int64_t player = 0;
    std::string board;
    int rules_version = 0;
    std::int64_t score = 0;
    std::string state_hash;
    std::string replay;
    int attempts = 0;          // leases so far, this one included
    std::string last_failure;  // why the last failed re-run failed ("" when none did)
};

struct Entry {
    std::int64_t rank = 0;
    std::int64_t player = 0;
    std::int64_t score = 0;
    std::int64_t result_id = 0;
    std::string name;  // filled by name_entries
};

enum class Named { Set, Taken, Reserved };

struct NameOf {
    std::string name;     // the picked name, else the default ("Player 17")
    bool chosen = false;  // the player picked it
};

struct ResultState {
    std::int64_t player = 0;
    ResultStatus status = ResultStatus::Pending;
    std::optional<std::int64_t> rank;  // set while this result is its player's entry on the board
    bool held = false;                 // flagged for review: not ranked before an operator says so
};

struct Counts {
    std::int64_t queue = 0;
    std::int64_t leased = 0;
    std::map<ResultStatus, std::int64_t> verdicts;  // every verdict kind written so far
    std::int64_t flagged = 0;                       // results flagged for review so far
    std::int64_t reviews_open = 0;
    std::int64_t last_minute = 0;
};

class Service {
public:
    explicit Service(Pool& pool) : pool_(pool) {}

    // Brings the schema to this build's version (Schema.h; safe from many processes at once).
    // On a PostgreSQL read replica it only checks the version: the primary's server migrates.
    Migrated migrate();

    std::int64_t create_player(const std::string& token_hash, std::int64_t now);
    std::optional<std::int64_t> player_by_token(const std::string& token_hash);
    std::int64_t create_play(std::int64_t player, const std::string& board, std::uint64_t seed, std::int64_t expires);
    // The player's ticket for a daily board, made on the first ask of the day.
    DailyTicket daily_ticket(std::int64_t player, const std::string& board, std::int64_t now);

    // Stores the result and queues its re-run, in one transaction; the same replay posted
    // again by the same player for the same board returns the first result.
    SubmitOutcome submit(const NewResult& r, std::int64_t now);
    std::optional<ResultState> result(std::int64_t id);

    std::optional<Job> lease(std::int64_t now, std::int64_t lease_seconds);
    // Keeps a lease alive while its re-run goes on; false when the lease was lost.
    bool renew(const Job& job, std::int64_t until);
    // Writes the verdict once, only while the lease is still this job's; a verified result
    // enters its board when it beats its player's entry there.
    bool finish(const Job& job, ResultStatus status, const std::string& why, std::optional<std::int64_t> rerun_score,
                const std::string& rerun_hash, std::int64_t now);
    // Gives the job back unused (its worker was asked to stop): the attempt does not count.
    void release(const Job& job);
    // Gives the job back after a failed re-run: the attempt counts, the reason is kept, and no
    // worker takes it again before `not_before`.
    void retry_later(const Job& job, const std::string& why, std::int64_t not_before);

    std::vector<Entry> top(const std::string& board, int n);
    // The player's entry with up to n entries on each side; nullopt when the player has none.
    std::optional<std::vector<Entry>> around(const std::string& board, std::int64_t player, int n);
    // Player names (Service_names.cpp). set_name gives the player a checked name unless
    // another player holds its key (Taken) or it is another player's default (Reserved);
    // the old name is free again at once.
    Named set_name(std::int64_t player, const PlayerName& name, std::int64_t now);
    NameOf name_of(std::int64_t player);
    // Each entry's name: the picked one, else its player's default, so a board never shows a
    // bare number. Read only (a read replica serves it too); one statement for the list.
    void name_entries(std::vector<Entry>& entries);

    std::int64_t queue_length();
    Counts counts(std::int64_t now);
    // A read and a write, as a request would make them: throws when either cannot be done.
    void ping(std::int64_t now);

    std::vector<Review> open_reviews(int limit);
    // Ranks a held result (once verified) or rejects it.
    ReviewDone decide_review(std::int64_t result_id, bool rank, std::int64_t now);

private:
    SubmitOutcome submit_in(Sql& db, const NewResult& r, const std::string& sha, std::int64_t now);
    static constexpr std::int64_t kBucket = 64;  // scores per row of score_buckets
    std::int64_t rank_of(Sql& db, const std::string& board, std::int64_t score, std::int64_t result_id);
    void place(Sql& db, const std::string& board, std::int64_t player, std::int64_t score, std::int64_t result_id);
    void bump(Sql& db, const std::string& board, std::int64_t score, int by);
    Pool& pool_;
    std::atomic<bool> read_only_{false};  // on a PostgreSQL read replica
};

}  // namespace sufia::server
