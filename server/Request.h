#pragma once
// The request bodies the API reads, checked field by field before anything else sees them:
// any bytes give either a body of the right shape or one short reason. No game code here, so
// the fuzzer takes these alone.

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <variant>

namespace sufia::server {

constexpr std::size_t kMaxReplayBytes = 1u << 20;  // a 300-second play with an input every frame fits in 400 KB

// "time", or "daily-YYYY-MM-DD" with a real date; the day is returned for a daily board.
bool valid_board(std::string_view board, std::string* day = nullptr);

struct PlayBody {
    std::string board;
};
struct ResultBody {
    std::string board;
    std::optional<std::int64_t> play;  // the time board's play, or a daily's ticket (optional there)
    int rules_version = 0;
    std::int64_t score = 0;
    std::string state_hash;
    std::string replay;
};

// The reason is one printable line that never quotes the body.
std::variant<PlayBody, std::string> parse_play_body(std::string_view body);
std::variant<ResultBody, std::string> parse_result_body(std::string_view body);

// An id in a path or a body: decimal digits, 1 to 18 of them.
std::optional<std::int64_t> parse_id(std::string_view text);
// ?n=...: a whole number within [lo, hi]; `fallback` when absent.
std::optional<int> parse_count(const std::string& text, int fallback, int lo, int hi);

}  // namespace sufia::server
