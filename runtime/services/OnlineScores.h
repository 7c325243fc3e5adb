#pragma once
// The game's side of the online leaderboard: the player's account on the server, the outbox of
// results waiting to be sent, the seeds the server hands out for ranked time plays, and the
// world boards as last read. Every result goes into the outbox (a table of the save) before
// anything is sent, and leaves it only when the server has taken it, so nothing is lost while
// offline, when the game closes or when the server fails; a result the server already has is
// answered with the same id, so sending again never counts twice.
//
// Nothing here waits on the network: poll() (once a frame) hands requests to the HttpClient
// and acts on the answers that came back. Failures back off (1 s, 2 s, 4 s ... 5 min) and say
// so in one line (status()); the token is kept in the save and never printed or logged.
//
// Tables (in the saved-progress database):
//   online_account (server, player, token)                  one row per server
//   online_name    (server, name, chosen, asked)            the player's name there, whether
//                   it was picked, and whether the game has asked for one (it asks once)
//   online_outbox  (id, server, board, play, rules_version, score, state_hash, replay,
//                   created_at, attempts, next_try_at, status, result_id, rank, note)
//     status: waiting (not yet taken) | pending (taken, not yet re-run) | verified | rejected
//             | other-rules (re-run under other rules: never ranked) | local (played on a local
//             seed: kept, never sent)
//             | refused (the server will never take it: kept, with the reason in note)

#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "runtime/services/Http.h"
#include "runtime/services/UrlRule.h"
#include "runtime/store/Database.h"

namespace sufia {


struct WorldEntry {
    int rank = 0;
    std::string player;
    std::string name;  // as the board shows it: a name by the rule, else the player's default
    std::int64_t score = 0;
    bool me = false;
};

struct WorldBoard {
    std::vector<WorldEntry> top;     // the best ten
    std::vector<WorldEntry> around;  // the player's own place with its neighbours
    bool loaded = false;             // at least one answer came
    std::string error;               // the last failure, "" after a good answer
};

// A seed handed out for one ranked time play.
struct PlayTicket {
    std::string play;
    std::uint64_t seed = 0;
    std::int64_t expires_ms = 0;  // on the wall clock
    // The stored items the play starts with, as the server handed them out (none so far).
    std::map<std::string, std::int32_t> start;
};

// The player's display name on the server, and the last try at changing it.
struct NameState {
    std::string name;      // "" until the server said it
    bool chosen = false;   // the player picked it (else it is the default "Player N")
    bool asked = false;    // the game asked once; it does not ask again
    bool sending = false;  // a change is on its way
    std::string refusal;   // why the last change was not made ("" when it was, or none yet)
    int changes = 0;       // changes the server took in this run
};

struct OutboxEntry {
    std::int64_t id = 0;
    std::string board, play, status, result_id, note;
    std::int64_t score = 0;
    int rank = 0;
    int attempts = 0;
};

class OnlineScores {
public:
    using Clock = std::function<std::int64_t()>;  // wall-clock milliseconds

    // db: the save's database (its tables are made on first use); base_url: the server, as
    // checked by online_url_problem.
    OnlineScores(Database db, std::string base_url, std::unique_ptr<HttpClient> http, Clock clock = {});
    ~OnlineScores();

    // Puts a result into the outbox; it is sent from poll(). play: the ticket's play id for a
    // time-board result ("" when it was played on a local seed: such a result is kept
    // locally only and never sent).
    // Returns the outbox row's id (0 when it could not be kept).
    std::int64_t add_result(const std::string& board, const std::string& play, int rules_version, std::int64_t score,
                            const std::string& state_hash, const std::string& replay);
    void poll();

    // The seed of a ranked play, taken once (the next is asked for at once); nothing when none
    // is at hand (offline): the play then runs on a local seed.
    std::optional<PlayTicket> take_ticket();
    bool ticket_ready() const;  // take_ticket would give one now
    // Asks for a board's top ten and the player's place (shown by the ranking screens).
    void refresh_board(const std::string& board);
    const WorldBoard& board(const std::string& board) const;

    // The player's name. set_name checks the typed name by the server's rule and sends it;
    // it returns why it cannot be sent ("" when sent: the answer lands in name()). The game
    // asks for a name once, when should_ask_name(); name_asked() records that it did (the
    // player kept the default).
    const NameState& name() const { return name_; }
    std::string set_name(const std::string& typed);
    bool should_ask_name() const { return signed_up() && !name_.name.empty() && !name_.chosen && !name_.asked; }
    void name_asked();

    bool signed_up() const { return !player_.empty(); }
    const std::string& player() const { return player_; }
    // One line for the screens: "" when all is sent, else what waits and why.
    std::string status() const;
    std::vector<OutboxEntry> outbox() const;
    int waiting() const;  // results not yet taken by the server
    bool reachable() const { return reachable_; }
    const std::string& last_error() const { return last_error_; }  // "" after a good answer

private:
    void ensure_tables();
    void load_account();
    void sign_up();
    void ask_ticket();
    void ask_name();
    void keep_name();
    void send_next();
    void check_next();
    void failed(const HttpResponse& r, std::int64_t& next_ms, int& backoff);
    HttpRequest request(const std::string& method, const std::string& path, std::string body = {}) const;

    Database db_;
    std::string url_;
    std::unique_ptr<HttpClient> http_;
    Clock clock_;
    std::string player_, token_;
    bool reachable_ = true;
    std::string last_error_, told_;  // told_: the last failure written to stderr (once each)
    bool error_answered_ = false;    // the last failure was a server's answer, not a missing one
    // One request of each kind at a time; each kind backs off on its own.
    bool signing_up_ = false, asking_ticket_ = false, sending_ = false, checking_ = false;
    std::int64_t next_signup_ms_ = 0, next_ticket_ms_ = 0, next_check_ms_ = 0;
    int signup_backoff_ = 0, ticket_backoff_ = 0;
    NameState name_;
    bool asking_name_ = false;
    std::int64_t next_name_ms_ = 0;
    int name_backoff_ = 0;
    std::optional<PlayTicket> ticket_;
    std::map<std::string, WorldBoard> boards_;
    std::map<std::string, bool> board_asked_;
};

}  // namespace sufia
