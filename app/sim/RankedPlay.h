#pragma once
// A ranked play in the game's own rules: the time stage, played from the start values the
// server hands out with its seed (none of the stored items), and no longer than the stage can
// run. The server checks a posted replay against this before it queues it, and the game starts
// a ranked play from the same values, so the two read one rule. Header-only: the server's API
// reads it without linking the game.

#include <cstdint>
#include <string>
#include <string_view>

#include "app/sim/Replay.h"
#include "board/BoardRules.h"
#include "frontend/FrontRules.h"
#include "runtime/online/OnlineApi.h"

namespace sufia::sim::ranked {

inline constexpr std::string_view kStage = "time";

// The longest a ranked play's replay may run: the stage's clock, which a running fever holds
// at 0 until it ends, comes to its report well within three of the clock's lengths. A ticket
// lives as long, so a play begun on it can still be posted.
inline constexpr std::int64_t kMaxSeconds = 3 * board_rules::kTimeStageSeconds;

// A person gives a few inputs a second; the longest ranked play at ten a second, each line as
// long as an input's line can be, stays well inside the server's bound on a replay.
inline constexpr std::size_t kLongestInputLine = sizeof("input 999999 slide_right 5\n") - 1;
static_assert(kMaxSeconds * 10 * kLongestInputLine * 4 <= online::kMaxReplayBytes,
              "a ranked play's replay fits the server's bound four times over");
static_assert(online::kMaxReplayBytes <= sim::kMaxReplayBytes, "whatever the server takes, a replay file can hold");

// The start values handed out with a ranked play: every stored item at 0.
inline online::StartValues start_values() {
    online::StartValues none;
    for (std::string_view key : front_rules::kItemKeys) none[std::string(key)] = 0;
    return none;
}

// Why a replay cannot be a ranked play's ("" when it can be). The bank is not a start value:
// the time stage starts with its own (field_rules::kTimeStageBank) whatever the save holds.
inline std::string problem(std::string_view stage, double seconds, bool has_field, const online::StartValues& start) {
    if (stage != kStage) return "only time-stage replays are ranked";
    if (seconds > static_cast<double>(kMaxSeconds)) return "the replay is longer than a time stage";
    if (has_field) return "a time-stage replay starts from the stage's own field";
    const online::StartValues granted = start_values();
    for (const auto& [key, value] : start) {
        if (key == front_rules::kBankKey) continue;
        const auto it = granted.find(key);
        if (value != (it == granted.end() ? 0 : it->second))
            return "the replay starts with stored items it was not given";
    }
    return "";
}

}  // namespace sufia::sim::ranked
