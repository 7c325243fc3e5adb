#pragma once
// Bots play the board through the same operations as a player's taps, drags and buttons.
// A bot sees the board as the player does (colours, whether it is busy, the bank and the
// item counters) and gives at most one input per frame.

#include <array>
#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "app/sim/BoardModel.h"
#include "app/sim/Replay.h"
#include "engine/Random.h"

namespace sufia::sim {

struct BoardView {
    std::int64_t frame = 0;
    Colors colors{};
    bool busy = false;       // a chain, a countdown or a move's lock: no move is taken
    bool swap_open = false;  // a first cell is chosen and waits for its partner
    int first_choice = 0, second_choice = 0;
    int bank = 0;
    int pool = 0;                               // colours in the pool
    std::array<std::int32_t, 10> pool_order{};  // the pool's colours, elements 1..pool
    bool time_stage = false, time_up = false;
    bool fever = false, reach = false, zombie_mode = false, zombie_request = false;
    // Read only while the board is free (not busy, no swap open); 0 and false otherwise.
    int items[4] = {};  // stored counts of items 1..3
    bool zombies_on_field = false;
    bool zombie_removal_playing = false;
    int side_pocket_seconds = 0;
};

class Bot {
public:
    virtual ~Bot() = default;
    virtual std::optional<Input> decide(const BoardView& v) = 0;
};

std::vector<std::string> bot_names();
const char* bot_summary(const std::string& name);
// nullptr for an unknown name. The seed drives the bot's own choices only.
std::unique_ptr<Bot> make_bot(const std::string& name, std::uint64_t seed);

}  // namespace sufia::sim
