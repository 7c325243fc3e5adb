#pragma once
// The online leaderboard's API as both ends speak it: every request and reply body, its limits,
// and one to-JSON and one from-JSON per shape. The game's outbox (runtime/services/OnlineScores)
// writes what the server (server/api/) reads and reads what it writes, through these same
// functions, so the two cannot drift apart.
//
//   POST /v1/players            -> SignUp                    a new player and its token
//   GET  /v1/players/me         -> Name                      the caller's name, whether picked
//   POST /v1/players/me/name    NameChange -> Name
//   POST /v1/plays              PlayAsk -> Ticket            a ranked play's seed and start values
//   POST /v1/results            ResultPost -> ResultTaken    a result with its replay, queued
//   GET  /v1/results/<id>       -> ResultState               its re-run's outcome and rank
//   GET  /v1/boards/<b>/top     -> Board                     (and .../around/<player>)
//   any failure                 -> Failure                   {"error": "..."}
//
// Ids travel as decimal strings (a 64-bit seed does not survive a JavaScript number). A
// from-JSON gives the shape or one printable line saying what is wrong, never quoting the body.
// No game code here: the game's rules a ranked play must keep are in app/sim/RankedPlay.h.

#include <cstddef>
#include <cstdint>
#include <map>
#include <optional>
#include <string>
#include <string_view>
#include <variant>
#include <vector>

namespace sufia::online {

// The largest replay the server takes. Only time-stage replays go online, and they are small:
// the bots' 300-s plays write 2 KB (at a person's pace) to 8 KB (random inputs, 380 of them),
// a tap on every frame of the stage about 400 KB, and the longest a ranked play may run
// (app/sim/RankedPlay.h) at ten inputs a second 240 KB. 1 MiB holds all of these and keeps a
// worker's re-run and a request's memory small. The file format's own bound
// (sim::kMaxReplayBytes, 32 MiB) is for the device's medal runs of up to a day, which are
// never sent.
inline constexpr std::size_t kMaxReplayBytes = 1u << 20;
// A result's body: the replay escaped into a JSON string (each newline takes two bytes; an
// input's line has at least fourteen, so escaping adds less than an eighth) and the few other
// fields.
inline constexpr std::size_t kMaxResultBodyBytes = kMaxReplayBytes + kMaxReplayBytes / 8 + 64 * 1024;
inline constexpr std::size_t kMaxStateHashDigits = 64;
inline constexpr std::int64_t kMaxScore = 1'000'000'000;
inline constexpr int kMaxRulesVersion = 1'000'000;
inline constexpr std::size_t kMaxIdDigits = 18;
inline constexpr std::size_t kMaxBoardEntries = 100;  // a board read gives at most this many rows

// The routes, as the game asks for them and the server serves them.
inline constexpr std::string_view kPlayersPath = "/v1/players";
inline constexpr std::string_view kMePath = "/v1/players/me";
inline constexpr std::string_view kNamePath = "/v1/players/me/name";
inline constexpr std::string_view kPlaysPath = "/v1/plays";
inline constexpr std::string_view kResultsPath = "/v1/results";  // + "/<id>" to read one
inline constexpr std::string_view kBoardsPath = "/v1/boards";    // + "/<board>/top?n=..."
std::string result_path(std::string_view result_id);             // /v1/results/<id>
std::string top_path(std::string_view board, int n);             // /v1/boards/<board>/top?n=<n>
std::string around_path(std::string_view board, std::string_view player, int n);

template <class T>
using Parsed = std::variant<T, std::string>;

// "time", or "daily-YYYY-MM-DD" with a real date; the day is returned for a daily board.
bool valid_board(std::string_view board, std::string* day = nullptr);
// An id in a path or a body: decimal digits, 1 to kMaxIdDigits of them.
std::optional<std::int64_t> parse_id(std::string_view text);
// ?n=...: a whole number within [lo, hi]; `fallback` when absent.
std::optional<int> parse_count(const std::string& text, int fallback, int lo, int hi);

// The start values of a play: the stored items it may use, by their save keys.
using StartValues = std::map<std::string, std::int32_t>;

struct SignUp {
    std::string player, token, name;
    friend bool operator==(const SignUp&, const SignUp&) = default;
};

struct Name {
    std::string player, name;
    bool chosen = false;  // the player picked it (else it is the default "Player N")
    friend bool operator==(const Name&, const Name&) = default;
};

struct NameChange {
    std::string name;
    friend bool operator==(const NameChange&, const NameChange&) = default;
};

struct PlayAsk {
    std::string board;
    friend bool operator==(const PlayAsk&, const PlayAsk&) = default;
};

// A seed handed out for one play: a ranked time play, or the day's ticket of a daily board.
struct Ticket {
    std::string play;
    std::uint64_t seed = 0;
    std::int64_t expires_in = 0;  // seconds from the answer
    StartValues start;
    friend bool operator==(const Ticket&, const Ticket&) = default;
};

struct ResultPost {
    std::string board;
    std::optional<std::int64_t> play;  // the time board's play, or a daily's ticket (optional there)
    int rules_version = 0;
    std::int64_t score = 0;
    std::string state_hash;
    std::string replay;
    friend bool operator==(const ResultPost&, const ResultPost&) = default;
};

struct ResultTaken {
    std::string result_id;
    std::string status;  // "pending" when new; a result sent again gives its present status
    friend bool operator==(const ResultTaken&, const ResultTaken&) = default;
};

struct ResultState {
    std::string status;  // pending | verified | rejected | other-rules
    std::optional<int> rank;
    bool review = false;  // verified, but held for the operators before it is ranked
    friend bool operator==(const ResultState&, const ResultState&) = default;
};

struct BoardEntry {
    int rank = 0;
    std::string player, name;
    std::int64_t score = 0;
    std::string result_id;
    friend bool operator==(const BoardEntry&, const BoardEntry&) = default;
};

struct Board {
    std::string board;
    std::vector<BoardEntry> entries;
    friend bool operator==(const Board&, const Board&) = default;
};

struct Failure {
    std::string error;
    friend bool operator==(const Failure&, const Failure&) = default;
};

// The body as sent (compact JSON).
std::string to_json(const SignUp&);
std::string to_json(const Name&);
std::string to_json(const NameChange&);
std::string to_json(const PlayAsk&);
std::string to_json(const Ticket&);
std::string to_json(const ResultPost&);
std::string to_json(const ResultTaken&);
std::string to_json(const ResultState&);
std::string to_json(const Board&);
std::string to_json(const Failure&);

// The body as read. Requests (NameChange, PlayAsk, ResultPost) are read strictly, as the
// server must; replies take what a client can use and leave out what it cannot (a board's row
// that is not an object, a start value out of the item range).
template <class T>
Parsed<T> from_json(std::string_view body);
template <>
Parsed<SignUp> from_json<SignUp>(std::string_view body);
template <>
Parsed<Name> from_json<Name>(std::string_view body);
template <>
Parsed<NameChange> from_json<NameChange>(std::string_view body);
template <>
Parsed<PlayAsk> from_json<PlayAsk>(std::string_view body);
template <>
Parsed<Ticket> from_json<Ticket>(std::string_view body);
template <>
Parsed<ResultPost> from_json<ResultPost>(std::string_view body);
template <>
Parsed<ResultTaken> from_json<ResultTaken>(std::string_view body);
template <>
Parsed<ResultState> from_json<ResultState>(std::string_view body);
template <>
Parsed<Board> from_json<Board>(std::string_view body);
template <>
Parsed<Failure> from_json<Failure>(std::string_view body);

}  // namespace sufia::online
