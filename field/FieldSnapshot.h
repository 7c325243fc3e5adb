#pragma once
// The medal field as it is kept between plays: every coin and prize piece on the field with
// its pose (position and rotation, world space), as versioned text, one piece a line:
//   c <x> <y> <z> <qw> <qx> <qy> <qz>          a coin
//   p <prize id> <x> <y> <z> <qw> <qx> <qy> <qz>  a prize piece (ItemID 1..10)
// Numbers are written so that they read back to the very same floats: a field laid from the
// text is the same field whenever it is laid, so a run started from it replays exactly.
// Speeds are not kept: the pieces are laid at rest and settle in the first steps.

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "platform/Game.h"

namespace sufia {

struct FieldPiece {
    std::int32_t prize = 0;  // 0: a coin; else the prize id of its ItemID
    Vec3 position;
    Quat rotation;
    friend bool operator==(const FieldPiece&, const FieldPiece&) = default;
};

constexpr int kFieldFormat = 1;
// Play holds a few hundred pieces on the field (a full one about 400): this is well above it,
// and what the physics steps in bounded time and memory.
constexpr std::size_t kMaxFieldPieces = 1'500;

// What a field laid into the cabinet can be: every centre inside it, and no two pieces much
// inside each other. Two centres closer than a quarter of a coin's height are two coins
// overlapping by more than three quarters of it; more centres within a coin's width of one
// than that much room can hold (the ball one and a half widths across, over a coin's volume)
// are pieces inside each other too. A save or replay is outside input: a pile of hundreds at
// one point would make the physics build a contact between every two of them.
struct FieldLimits {
    Vec3 min{-1000.f, -1000.f, -1000.f}, max{1000.f, 1000.f, 1000.f};  // where a centre may be
    float coin_diameter = 1.f;
    float coin_height = 0.16f;
};

StoredField encode_field(const std::vector<FieldPiece>& pieces);
// The pieces, or nullopt with why set when the record is of another version, any line is not
// a piece inside the limits, or pieces lie inside each other (a damaged, hand-edited or
// hostile save).
std::optional<std::vector<FieldPiece>> decode_field(const StoredField& record, std::string& why,
                                                    const FieldLimits& limits = {});

// Every coin (tag "COIN") and prize piece (tags "Takara", "Zonbi") in the scene.
std::vector<FieldPiece> capture_field();
// Spawns the pieces: coins from `coin`, prize pieces from the template of `prizes` whose
// ItemID is theirs. A prize id with no template is skipped.
void lay_field(const std::vector<FieldPiece>& pieces, Object coin, const std::vector<Object>& prizes);

}  // namespace sufia
