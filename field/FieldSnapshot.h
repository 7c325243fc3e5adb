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
constexpr std::size_t kMaxFieldPieces = 20'000;  // far more than a cabinet holds

StoredField encode_field(const std::vector<FieldPiece>& pieces);
// The pieces, or nullopt with why set when the record is of another version or any line is
// not a piece inside the cabinet's reach (a damaged or hand-edited save).
std::optional<std::vector<FieldPiece>> decode_field(const StoredField& record, std::string& why);

// Every coin (tag "COIN") and prize piece (tags "Takara", "Zonbi") in the scene.
std::vector<FieldPiece> capture_field();
// Spawns the pieces: coins from `coin`, prize pieces from the template of `prizes` whose
// ItemID is theirs. A prize id with no template is skipped.
void lay_field(const std::vector<FieldPiece>& pieces, Object coin, const std::vector<Object>& prizes);

}  // namespace sufia
