#pragma once
// A replay: the seed, the stage, the saved values the run started from, and every input the
// player (or a bot) gave, each stamped with the frame it was given on. Replaying feeds the
// same inputs on the same frames and reproduces the run exactly.
//
// Text format, one item per line:
//   sufia-replay 1
//   stage medal|time
//   seed <n>
//   seconds <simulated seconds>
//   start <key> <value>          (saved values at the start: Coins, item1..item3)
//   field <format>               (the saved medal field the run started from, if any,
//   piece <line of the field>     followed by its lines, each as the save holds it)
//   input <frame> <kind> [<arg>] (tap 1..25, slide_left 1..5, slide_right 1..5, rotate, item 1..3)
//   end
// Parsing checks every line: a missing, truncated or hostile file is refused with a message.
// Lines are at most 256 characters and a replay at most 32 MiB; reading stops at either, so a
// huge file is refused in bounded memory. Only a regular file is opened (never a FIFO).

#include <cstddef>
#include <cstdint>
#include <iosfwd>
#include <map>
#include <optional>
#include <string>
#include <vector>

#include "platform/FieldStore.h"

namespace sufia::sim {

inline constexpr std::size_t kMaxReplayBytes = 32u << 20;  // the most a replay may take


enum class InputKind { Tap, SlideLeft, SlideRight, Rotate, Item };

struct Input {
    std::int64_t frame = 0;
    InputKind kind = InputKind::Tap;
    int arg = 0;
    friend bool operator==(const Input&, const Input&) = default;
};

const char* input_name(InputKind k);
std::optional<InputKind> input_kind(const std::string& name);
// The argument range of a kind of input; {0, 0} when it takes none.
std::pair<int, int> input_range(InputKind k);

struct Replay {
    std::string stage = "medal";
    std::uint64_t seed = 1;
    double seconds = 0;
    std::map<std::string, std::int32_t> start;
    std::optional<StoredField> field;  // the saved field at the start; none = the fresh pile
    std::vector<Input> inputs;
};

// The version of the game's rules that a replay is played under. A change of the rules that
// can change how a stored replay plays out (the golden runs catch one) raises it, so that old
// scores are never shown as verified by rules they were not played under.
constexpr int kRulesVersion = 5;

constexpr double kMaxSeconds = 24 * 3600.0;  // a day of play is the longest run we simulate

// Returns "" on success, else what is wrong (with the line number).
std::string parse_replay(std::istream& in, Replay& out);
std::string read_replay_file(const std::string& path, Replay& out);
void write_replay(std::ostream& out, const Replay& r);

}  // namespace sufia::sim
