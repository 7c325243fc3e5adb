/*
 * Writes the leaderboard's request and reply bodies as JSON, reads them back, and checks the board
 * names, ids and counts that travel with them. Each from_json starts at object_of, so broken text
 * becomes an error line instead of an exception. Request readers then test field after field and
 * return at the first that fails. Reply readers go through text_at, whole_at and flag_at, where a
 * missing or mistyped field becomes empty, none or false, and they refuse only when a field the
 * shape cannot do without is unusable. No state is kept between calls.
 */
#include "runtime/online/OnlineApi.h"

#include <nlohmann/json.hpp>

#include <algorithm>
#include <charconv>
#include <limits>

namespace sufia::online {

namespace {

using json = nlohmann::json;

// Stricter than from_chars, which takes a leading minus and stops quietly at the first other
// character. The converters below rely on this check having passed, so "-5", " 5", "5x" and empty
// text never reach them.
bool digits(std::string_view s) {
    if (s.empty()) return false;
    for (char c : s)
        if (c < '0' || c > '9') return false;
    return true;
}

// A failed conversion would read as 0 unnoticed. Callers therefore test digits first and pass at
// most six characters, which always fit an int.
int to_int(std::string_view s) {
    int v = 0;
    std::from_chars(s.data(), s.data() + s.size(), v);
    return v;
}

// 2000 and 2400 are leap years, 2100 is not.
bool leap(int y) { return (y % 4 == 0 && y % 100 != 0) || y % 400 == 0; }

// The last argument turns parse exceptions off: bad text comes back as a discarded value. An
// array, a bare number or null is valid JSON but is refused too, so callers can look up keys at
// once.
std::optional<json> object_of(std::string_view body) {
    json j = json::parse(body.begin(), body.end(), nullptr, false);
    if (j.is_discarded() || !j.is_object()) return std::nullopt;
    return j;
}

// A reply's optional fields: a value of the wrong type reads as absent.
std::string text_at(const json& j, const char* key) {
    const auto it = j.find(key);
    return it != j.end() && it->is_string() ? it->get<std::string>() : "";
}
// The JSON type decides, not the value: 3 is read, while 3.0 and "3" count as absent.
std::optional<std::int64_t> whole_at(const json& j, const char* key) {
    const auto it = j.find(key);
    if (it == j.end() || !it->is_number_integer()) return std::nullopt;
    return it->get<std::int64_t>();
}
bool flag_at(const json& j, const char* key) {
    const auto it = j.find(key);
    return it != j.end() && it->is_boolean() && it->get<bool>();
}

// Covers the full unsigned range, whose largest value, 18446744073709551615, has 20 digits. The
// length alone is not enough: 99999999999999999999 also has 20, and only the error code from
// from_chars refuses it.
std::optional<std::uint64_t> parse_u64(std::string_view text) {
    if (!digits(text) || text.size() > 20) return std::nullopt;
    std::uint64_t v = 0;
    const auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), v);
    if (ec != std::errc() || end != text.data() + text.size()) return std::nullopt;
    return v;
}

// Clamps while still in 64 bits, so 3000000000 becomes 2147483647 instead of wrapping to a
// negative number in the cast. lo must itself fit 32 bits.
std::int32_t clamp_i32(std::int64_t v, std::int64_t lo) {
    return static_cast<std::int32_t>(std::clamp<std::int64_t>(v, lo, std::numeric_limits<std::int32_t>::max()));
}

// A ticket's lifetime when the answer gives none, and the longest one taken.
constexpr std::int64_t kDefaultTicketSeconds = 1800;
constexpr std::int64_t kMaxTicketSeconds = 86400;
constexpr std::size_t kMaxStartKey = 16;

}  // namespace

// day is written only when a daily board is accepted; for "time" or a refused name it keeps what
// it held.
bool valid_board(std::string_view board, std::string* day) {
    if (board == "time") return true;
    // daily-YYYY-MM-DD
    if (board.size() != 16 || board.substr(0, 6) != "daily-" || board[10] != '-' || board[13] != '-') return false;
    // The length test above makes these offsets valid. In "daily-2024-02-29" the year starts at 6,
    // the month at 11 and the day at 14.
    const auto y = board.substr(6, 4), m = board.substr(11, 2), d = board.substr(14, 2);
    if (!digits(y) || !digits(m) || !digits(d)) return false;
    const int yy = to_int(y), mm = to_int(m), dd = to_int(d);
    static const int days[] = {31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
    if (yy < 2000 || mm < 1 || mm > 12 || dd < 1) return false;
    // The month must be checked before this line, since it indexes the table. February 2024 allows
    // 28 + 1 = 29 days; 2023-02-29 is refused because 29 > 28.
    if (dd > days[mm - 1] + (mm == 2 && leap(yy) ? 1 : 0)) return false;
    if (day) *day = std::string(board.substr(6));
    return true;
}

// Eighteen digits reach at most 999999999999999999, below the 64-bit limit, so the conversion
// cannot overflow and its result needs no check. Raising kMaxIdDigits past 18 would end that.
std::optional<std::int64_t> parse_id(std::string_view text) {
    if (!digits(text) || text.size() > kMaxIdDigits) return std::nullopt;
    std::int64_t v = 0;
    std::from_chars(text.data(), text.data() + text.size(), v);
    return v;
}

// None means refused, not absent. A number outside the range is not pulled into it: with hi at
// 100, "101" gives none. The fallback is returned without a range check.
std::optional<int> parse_count(const std::string& text, int fallback, int lo, int hi) {
    if (text.empty()) return fallback;
    if (!digits(text) || text.size() > 6) return std::nullopt;
    const int v = to_int(text);
    if (v < lo || v > hi) return std::nullopt;
    return v;
}

std::string result_path(std::string_view result_id) { return std::string(kResultsPath) + "/" + std::string(result_id); }

// The parts are joined with no URL escaping, here and in the other path builders, so board and
// player must already be fit for a path.
std::string top_path(std::string_view board, int n) {
    return std::string(kBoardsPath) + "/" + std::string(board) + "/top?n=" + std::to_string(n);
}

std::string around_path(std::string_view board, std::string_view player, int n) {
    return std::string(kBoardsPath) + "/" + std::string(board) + "/around/" + std::string(player) +
           "?n=" + std::to_string(n);
}

// --- to JSON ------------------------------------------------------------------------------

std::string to_json(const SignUp& s) { return json{{"player", s.player}, {"token", s.token}, {"name", s.name}}.dump(); }

std::string to_json(const Name& n) { return json{{"player", n.player}, {"name", n.name}, {"chosen", n.chosen}}.dump(); }

std::string to_json(const NameChange& n) { return json{{"name", n.name}}.dump(); }

std::string to_json(const PlayAsk& p) { return json{{"board", p.board}}.dump(); }

std::string to_json(const Ticket& t) {
    // The seed must be text: from_json<Ticket> reads it through text_at, where a JSON number would
    // count as absent and the ticket would be refused.
    return json{{"play", t.play}, {"seed", std::to_string(t.seed)}, {"expires_in", t.expires_in}, {"start", t.start}}.dump();
}

std::string to_json(const ResultPost& r) {
    json j = {{"board", r.board},
              {"rules_version", r.rules_version},
              {"score", r.score},
              {"state_hash", r.state_hash},
              {"replay", r.replay}};
    // Left out when there is no ticket. Otherwise written as text, since the reader accepts an id
    // only as a string.
    if (r.play) j["play"] = std::to_string(*r.play);
    return j.dump();
}

std::string to_json(const ResultTaken& r) { return json{{"result_id", r.result_id}, {"status", r.status}}.dump(); }

std::string to_json(const ResultState& r) {
    // rank is always present, null while there is none, whereas review is sent only when true. The
    // reader takes null or a missing rank as none, and a missing review as false.
    json j = {{"status", r.status}, {"rank", r.rank ? json(*r.rank) : json(nullptr)}};
    if (r.review) j["review"] = true;
    return j.dump();
}

std::string to_json(const Board& b) {
    // Starts as an array so that a board without rows sends [] and not null.
    json entries = json::array();
    for (const BoardEntry& e : b.entries)
        entries.push_back(
            {{"rank", e.rank}, {"player", e.player}, {"name", e.name}, {"score", e.score}, {"result_id", e.result_id}});
    return json{{"board", b.board}, {"entries", std::move(entries)}}.dump();
}

std::string to_json(const Failure& f) { return json{{"error", f.error}}.dump(); }

// --- from JSON: requests, read strictly ---------------------------------------------------

template <>
Parsed<NameChange> from_json<NameChange>(std::string_view body) {
    const auto j = object_of(body);
    // contains has to come first: j is const, and looking up a missing key with [] on a const
    // object is undefined. Any string passes here, even an empty one.
    if (!j || !j->contains("name") || !(*j)["name"].is_string())
        return std::string("the body must be {\"name\": \"...\"}");
    return NameChange{(*j)["name"].get<std::string>()};
}

template <>
Parsed<PlayAsk> from_json<PlayAsk>(std::string_view body) {
    const auto j = object_of(body);
    if (!j) return std::string("the body must be a JSON object");
    const auto b = j->find("board");
    if (b == j->end() || !b->is_string()) return std::string("\"board\" must be a string");
    PlayAsk out{b->get<std::string>()};
    if (!valid_board(out.board)) return std::string("\"board\" must be \"time\" or \"daily-YYYY-MM-DD\"");
    return out;
}

template <>
Parsed<ResultPost> from_json<ResultPost>(std::string_view body) {
    const auto j = object_of(body);
    if (!j) return std::string("the body must be a JSON object");
    ResultPost out;
    const auto board = j->find("board");
    // get_ref borrows the string without a copy and throws on another type, so is_string must stay
    // ahead of it.
    if (board == j->end() || !board->is_string() || !valid_board(board->get_ref<const std::string&>()))
        return std::string("\"board\" must be \"time\" or \"daily-YYYY-MM-DD\"");
    out.board = board->get<std::string>();
    // The time board requires a play id and refuses null. A daily board takes null or a missing
    // field as no ticket, but an id that is given must still be readable.
    const auto play = j->find("play");
    if (out.board == "time") {
        if (play == j->end() || !play->is_string()) return std::string("the time board needs the \"play\" id");
        out.play = parse_id(play->get_ref<const std::string&>());
        if (!out.play) return std::string("\"play\" is not a play id");
    } else if (play != j->end() && !play->is_null()) {
        // A daily's ticket, when the play began online.
        if (!play->is_string() || !(out.play = parse_id(play->get_ref<const std::string&>())))
            return std::string("\"play\" is not a play id");
    }
    // The range is tested in 64 bits before the narrowing below; otherwise 4294967297 could pass
    // as 1.
    const auto rules = j->find("rules_version");
    if (rules == j->end() || !rules->is_number_integer() || rules->get<std::int64_t>() < 0 ||
        rules->get<std::int64_t>() > kMaxRulesVersion)
        return std::string("\"rules_version\" must be a whole number");
    out.rules_version = static_cast<int>(rules->get<std::int64_t>());
    const auto score = j->find("score");
    if (score == j->end() || !score->is_number_integer() || score->get<std::int64_t>() < 0 ||
        score->get<std::int64_t>() > kMaxScore)
        return "\"score\" must be a whole number from 0 to " + std::to_string(kMaxScore);
    out.score = score->get<std::int64_t>();
    const auto hash = j->find("state_hash");
    if (hash == j->end() || !hash->is_string()) return std::string("\"state_hash\" must be a string");
    out.state_hash = hash->get<std::string>();
    if (out.state_hash.empty() || out.state_hash.size() > kMaxStateHashDigits)
        return "\"state_hash\" must be 1 to " + std::to_string(kMaxStateHashDigits) + " hex digits";
    // Lower case only: "9f" passes, "9F" is refused.
    for (char c : out.state_hash)
        if (!((c >= '0' && c <= '9') || (c >= 'a' && c <= 'f')))
            return std::string("\"state_hash\" must be hex digits");
    const auto replay = j->find("replay");
    if (replay == j->end() || !replay->is_string()) return std::string("\"replay\" must be a string");
    out.replay = replay->get<std::string>();
    // Measures the decoded text, so a newline sent as two bytes counts as one. What the replay
    // says is not examined here.
    if (out.replay.empty() || out.replay.size() > kMaxReplayBytes)
        return std::string("\"replay\" is empty or too large");
    return out;
}

// --- from JSON: replies, what the game can use --------------------------------------------

template <>
Parsed<SignUp> from_json<SignUp>(std::string_view body) {
    const auto j = object_of(body);
    if (!j) return std::string("the answer is not a JSON object");
    SignUp out{text_at(*j, "player"), text_at(*j, "token"), text_at(*j, "name")};
    // A missing name is accepted; an account without a player id, or with a token under 16 bytes,
    // is not.
    if (out.player.empty() || out.token.size() < 16) return std::string("the server's answer had no usable account");
    return out;
}

template <>
Parsed<Name> from_json<Name>(std::string_view body) {
    const auto j = object_of(body);
    if (!j) return std::string("the answer is not a JSON object");
    return Name{text_at(*j, "player"), text_at(*j, "name"), flag_at(*j, "chosen")};
}

template <>
Parsed<Ticket> from_json<Ticket>(std::string_view body) {
    const auto j = object_of(body);
    if (!j) return std::string("the answer is not a JSON object");
    Ticket out;
    out.play = text_at(*j, "play");
    // Only tests that the id can be read; the ticket keeps the text as it came.
    if (!parse_id(out.play)) return std::string("the server's play id cannot be read");
    const auto seed = parse_u64(text_at(*j, "seed"));
    if (!seed) return std::string("the server's seed cannot be read");
    out.seed = *seed;
    // No lifetime gives 1800 seconds, -5 becomes 0 and 100000 becomes 86400.
    out.expires_in = std::clamp<std::int64_t>(whole_at(*j, "expires_in").value_or(kDefaultTicketSeconds), 0,
                                              kMaxTicketSeconds);
    // An entry with a key over 16 bytes or a count that is not whole is skipped without failing
    // the ticket. A negative count is kept as 0.
    if (const auto s = j->find("start"); s != j->end() && s->is_object())
        for (const auto& [key, count] : s->items())
            if (key.size() <= kMaxStartKey && count.is_number_integer())
                out.start[key] = clamp_i32(count.get<std::int64_t>(), 0);
    return out;
}

template <>
Parsed<ResultTaken> from_json<ResultTaken>(std::string_view body) {
    const auto j = object_of(body);
    if (!j) return std::string("the answer is not a JSON object");
    ResultTaken out{text_at(*j, "result_id"), text_at(*j, "status")};
    if (out.result_id.empty()) return std::string("the server's answer had no result id");
    return out;
}

template <>
Parsed<ResultState> from_json<ResultState>(std::string_view body) {
    const auto j = object_of(body);
    if (!j) return std::string("the answer is not a JSON object");
    ResultState out;
    out.status = text_at(*j, "status");  // none: not yet known, as pending
    // A null or missing rank stays none, but a negative one becomes 0, which is still a rank to
    // the caller.
    if (const auto rank = whole_at(*j, "rank")) out.rank = clamp_i32(*rank, 0);
    out.review = flag_at(*j, "review");
    return out;
}

template <>
Parsed<Board> from_json<Board>(std::string_view body) {
    const auto j = object_of(body);
    if (!j) return std::string("the answer is not a JSON object");
    Board out;
    out.board = text_at(*j, "board");
    const auto it = j->find("entries");
    // A reply without a list of entries is a board with no rows, not an error.
    if (it == j->end() || !it->is_array()) return out;
    for (const json& e : *it) {
        // Entries that are not objects do not count towards the limit; once 100 rows are kept, the
        // rest are passed over.
        if (!e.is_object() || out.entries.size() >= kMaxBoardEntries) continue;
        BoardEntry b;
        // A row with missing fields is still kept, with 0 for its numbers and empty text.
        b.rank = clamp_i32(whole_at(e, "rank").value_or(0), 0);
        b.player = text_at(e, "player");
        b.name = text_at(e, "name");
        b.score = whole_at(e, "score").value_or(0);
        b.result_id = text_at(e, "result_id");
        out.entries.push_back(std::move(b));
    }
    return out;
}

template <>
Parsed<Failure> from_json<Failure>(std::string_view body) {
    const auto j = object_of(body);
    if (!j) return std::string("the answer is not a JSON object");
    Failure out{text_at(*j, "error")};
    // Both outcomes hold text, so the variant's type matters: a Failure carries the server's own
    // words, a plain string means none could be read.
    if (out.error.empty()) return std::string("the answer names no error");
    return out;
}

}  // namespace sufia::online
