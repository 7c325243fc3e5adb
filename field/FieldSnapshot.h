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

// A field the pusher can hold, one rule for what is read, what is written and what is laid:
//  - every centre inside the cabinet (min..max), at least wall_clearance from its faces
//    beside, before and behind (a piece reaching past one may fall over it), and none inside
//    its solid parts (the floor, the walls and blocks, the pusher drawn back as it is at
//    entry, the plate above it): a piece laid inside a solid is thrown out at once;
//  - no more than column_most pieces over any coin-wide square of the floor: a stack taller
//    than that topples over the walls when the pusher shoves it;
//  - no two pieces much inside each other: two centres closer than a quarter of a coin's
//    height are two coins overlapping by more than three quarters of it, and more centres
//    within a coin's width of one than that much room can hold (the ball one and a half widths
//    across, over a coin's volume) are pieces inside each other too. A pile of hundreds at one
//    point would make the physics build a contact between every two of them.
// Speeds are not kept: a field is laid at rest, so nothing in it moves faster than play does
// once it has settled. A save or replay is outside input and is held to the rule; the field
// the game captures is made to keep it (FieldCapture).
struct FieldSolid {
    Vec3 min, max;
};
struct FieldLimits {
    Vec3 min{-1000.f, -1000.f, -1000.f}, max{1000.f, 1000.f, 1000.f};  // the cabinet's inside
    float wall_clearance = 0;                                          // along x and z
    std::vector<FieldSolid> solids;                                    // where no centre may be
    float coin_diameter = 1.f;
    float coin_height = 0.16f;
    int column_most = 14;  // a flat stack of 14 is about two and a half coins high
};

// What breaks the rule first, and the piece that shows it (the one to leave out to mend it:
// of a stack too tall its highest coin); nullopt for a field that keeps it.
struct FieldFault {
    std::size_t piece = 0;
    std::string why;  // "line N is ...", lines counted from 1
};
std::optional<FieldFault> field_fault(const std::vector<FieldPiece>& pieces, const FieldLimits& limits);
// Whether a centre is inside the cabinet (min..max): a piece outside has left it.
bool in_cabinet(const Vec3& p, const FieldLimits& limits);

StoredField encode_field(const std::vector<FieldPiece>& pieces);
// The pieces, or nullopt with why set when the record is of another version, any line is not
// a piece inside the limits, or pieces lie inside each other (a damaged, hand-edited or
// hostile save).
std::optional<std::vector<FieldPiece>> decode_field(const StoredField& record, std::string& why,
                                                    const FieldLimits& limits = {});

// Every coin (tag "COIN") and prize piece (tags "Takara", "Zonbi") in the scene.
std::vector<FieldPiece> capture_field();

// The field as it may be kept: the pieces that keep the rule. A piece that has left the
// cabinet is simply not in it; a coin left out for the rule's sake (a stack too tall, a coin
// inside another, more than the field may hold) is counted in `coins_owed`, so the next start
// pays it out again instead of losing it. A prize piece left out is lost (none is, in play).
struct FieldCapture {
    std::vector<FieldPiece> pieces;
    int coins_owed = 0;
};
FieldCapture capture_fit_field(const FieldLimits& limits);
// The same, of pieces already captured.
FieldCapture fit_field(std::vector<FieldPiece> pieces, const FieldLimits& limits);
// Spawns the pieces: coins from `coin`, prize pieces from the template of `prizes` whose
// ItemID is theirs. A prize id with no template is skipped.
void lay_field(const std::vector<FieldPiece>& pieces, Object coin, const std::vector<Object>& prizes);

}  // namespace sufia
