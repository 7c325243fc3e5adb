/*
 * Turns untrusted text into checked plain values without throwing on malformed JSON. Both body
 * parsers first require a JSON object, then look at one field at a time and return the reason for
 * the first that fails, so the order of the checks decides which reason a caller sees. Board names
 * and ids go through the same helpers wherever they come from, and these test digits and length
 * before converting, so the conversions cannot overflow.
 */
#include "server/Request.h"

#include <nlohmann/json.hpp>

#include <charconv>

namespace sufia::server {

namespace {

bool digits(std::string_view s) {
    if (s.empty()) return false;
    for (char c : s)
        if (c < '0' || c > '9') return false;
    return true;
}

// Reports no error, so callers check first: they pass digits, four at the most, which fit an int.
int to_int(std::string_view s) {
    int v = 0;
    std::from_chars(s.data(), s.data() + s.size(), v);
    return v;
}

bool leap(int y) { return (y % 4 == 0 && y % 100 != 0) || y % 400 == 0; }

using json = nlohmann::json;

std::optional<json> object_of(std::string_view body) {
    // Exceptions are off: broken JSON comes back as a discarded value, which the next line turns
    // into nullopt.
    json j = json::parse(body.begin(), body.end(), nullptr, false);
    if (j.is_discarded() || !j.is_object()) return std::nullopt;
    return j;
}

}  // namespace

bool valid_board(std::string_view board, std::string* day) {
    if (board == "time") return true;
    // daily-YYYY-MM-DD
    if (board.size() != 16 || board.substr(0, 6) != "daily-" || board[10] != '-' || board[13] != '-') return false;
    // In "daily-2024-02-29" the year starts at 6, the month at 11 and the day at 14; the size and
    // both dashes were checked above.
    const auto y = board.substr(6, 4), m = board.substr(11, 2), d = board.substr(14, 2);
    if (!digits(y) || !digits(m) || !digits(d)) return false;
    const int yy = to_int(y), mm = to_int(m), dd = to_int(d);
    static const int days[] = {31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
    if (yy < 2000 || mm < 1 || mm > 12 || dd < 1) return false;
    // February gets its extra day here: 2024-02-29 passes as 28 + 1, while 2100-02-29 fails, 2100
    // being no leap year.
    if (dd > days[mm - 1] + (mm == 2 && leap(yy) ? 1 : 0)) return false;
    // Written on success alone; for "time" and for a refused board the caller's string stays as it
    // was.
    if (day) *day = std::string(board.substr(6));
    return true;
}

std::optional<std::int64_t> parse_id(std::string_view text) {
    // The largest 18-digit number is below 2^63, so the conversion fits. Signs and spaces are no
    // digits and are refused.
    if (!digits(text) || text.size() > 18) return std::nullopt;
    std::int64_t v = 0;
    std::from_chars(text.data(), text.data() + text.size(), v);
    return v;
}

std::optional<int> parse_count(const std::string& text, int fallback, int lo, int hi) {
    if (text.empty()) return fallback;
    // Four digits at most, counted with leading zeros: "0010" reads as 10, "00010" is refused.
    if (!digits(text) || text.size() > 4) return std::nullopt;
    const int v = to_int(text);
    if (v < lo || v > hi) return std::nullopt;
    return v;
}

std::variant<PlayBody, std::string> parse_play_body(std::string_view body) {
    const auto j = object_of(body);
    if (!j) return std::string("the body must be a JSON object");
    const auto b = j->find("board");
    if (b == j->end() || !b->is_string()) return std::string("\"board\" must be a string");
    PlayBody out{b->get<std::string>()};
    if (!valid_board(out.board)) return std::string("\"board\" must be \"time\" or \"daily-YYYY-MM-DD\"");
    return out;
}

std::variant<ResultBody, std::string> parse_result_body(std::string_view body) {
    const auto j = object_of(body);
    if (!j) return std::string("the body must be a JSON object");
    ResultBody out;
    const auto board = j->find("board");
    if (board == j->end() || !board->is_string() || !valid_board(board->get_ref<const std::string&>()))
        return std::string("\"board\" must be \"time\" or \"daily-YYYY-MM-DD\"");
    out.board = board->get<std::string>();
    const auto play = j->find("play");
    if (out.board == "time") {
        // A time result must name its play, while a daily may leave it out or send null.
        if (play == j->end() || !play->is_string()) return std::string("the time board needs the \"play\" id");
        out.play = parse_id(play->get_ref<const std::string&>());
        if (!out.play) return std::string("\"play\" is not a play id");
    } else if (play != j->end() && !play->is_null()) {
        // A daily's ticket, when the play began online.
        if (!play->is_string() || !(out.play = parse_id(play->get_ref<const std::string&>())))
            return std::string("\"play\" is not a play id");
    }
    const auto rules = j->find("rules_version");
    // 3.0 is a float to the parser and is refused. An unsigned value past the signed range turns
    // negative in get<std::int64_t>() and fails the test against 0; the upper bound keeps the cast
    // to int below exact.
    if (rules == j->end() || !rules->is_number_integer() || rules->get<std::int64_t>() < 0 ||
        rules->get<std::int64_t>() > 1'000'000)
        return std::string("\"rules_version\" must be a whole number");
    out.rules_version = static_cast<int>(rules->get<std::int64_t>());
    const auto score = j->find("score");
    if (score == j->end() || !score->is_number_integer() || score->get<std::int64_t>() < 0 ||
        score->get<std::int64_t>() > 1'000'000'000)
        return std::string("\"score\" must be a whole number from 0 to 1000000000");
    out.score = score->get<std::int64_t>();
    const auto hash = j->find("state_hash");
    if (hash == j->end() || !hash->is_string()) return std::string("\"state_hash\" must be a string");
    out.state_hash = hash->get<std::string>();
    if (out.state_hash.empty() || out.state_hash.size() > 64)
        return std::string("\"state_hash\" must be 1 to 64 hex digits");
    for (char c : out.state_hash)
        if (!((c >= '0' && c <= '9') || (c >= 'a' && c <= 'f')))
            return std::string("\"state_hash\" must be hex digits");
    const auto replay = j->find("replay");
    if (replay == j->end() || !replay->is_string()) return std::string("\"replay\" must be a string");
    out.replay = replay->get<std::string>();
    // The size is that of the decoded string, after JSON escapes are undone.
    if (out.replay.empty() || out.replay.size() > kMaxReplayBytes)
        return std::string("\"replay\" is empty or too large");
    return out;
}

}  // namespace sufia::server
