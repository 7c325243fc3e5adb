#pragma once
// The coin pusher's field: floor, walls, the kinematic pusher with the plate that scrapes its
// top, the front edge with its collection volume, the side gaps with theirs, the side pockets
// (walls that the "Open" animation lowers and "Retuns" raises, with a volume behind each),
// the payout and spurt markers, and a starting pile of coins.
//
// Units are coin diameters; x runs left to right, y up, z towards the player. The floor's top
// is at y = 0 and its front edge at z = front. The stage builder calls build_pusher_field()
// inside its scene build with its coin template, then puts its own components on the volumes
// (front: counts coins; sides: remove them; pockets: count them while open) and on the
// side-pocket object (which carries the animator with the two triggers).
//
// Below the floor, the volumes sit over a tray that catches whatever they let by (coins that
// a volume does not take come to rest there, inside the cabinet).
//
// A piece given the first push of a freshly spawned piece (180 forces of frame time x 100 x
// 250 in one frame, along its forward) leaves at 1250 / mass units a second: mass 500 throws
// it at 2.5. The physics caps every body at 6 units a second.
//
// PusherFieldLayout is plain numbers, and pusher_field_boxes() turns it into the list of
// solid and trigger boxes, so that a raw physics benchmark can build the very same field.

#include <cstdint>
#include <string>
#include <vector>

#include "field/FieldSnapshot.h"
#include "platform/Game.h"

namespace sufia {

struct PusherFieldLayout {
    // Floor and cabinet.
    float width = 7.f;      // = 7; floor width between the side walls
    float front = 6.5f;     // = 6.5; z of the front edge
    float back = -8.f;      // = -8; z of the back of the floor (under the pusher)
    float side_gap = 1.2f;  // = 1.2; width of the gutters beside the floor
    // The side openings, measured back from the front edge: the open gaps run from gap_start
    // to the edge; the pockets (a coin and a half long) lie just behind them.
    float gap_start = 2.f;      // = 2
    float pocket_start = 3.6f;  // = 3.6
    float pocket_end = 2.2f;    // = 2.2
    float wall_height = 4.f;    // = 4; above the floor
    // Pusher: a box whose front face moves between face_back and face_back + stroke.
    float pusher_top = 0.5f;   // = 0.5; y of its top
    float pusher_depth = 6.f;  // = 6
    float face_back = -2.6f;   // = -2.6; z of its front face when drawn back
    float stroke = 2.4f;       // = 2.4
    float period = 2.4f;       // = 2.4; seconds per back-and-forth
    float scraper_gap = 0.3f;  // = 0.3; plate face this far behind the drawn-back face
    // Coins.
    float coin_diameter = 1.f;   // = 1
    float coin_height = 0.16f;   // = 0.16
    float coin_friction = 0.5f;  // = 0.5
    int pile = 120;              // = 120; coins of the starting pile
    float drop_tilt = 30.f;      // = 30; degrees the payout markers are tilted
    float drop_height = 3.5f;    // = 3.5; y of the payout markers (spurt markers 0.5 higher)
    float drop_reach = 1.25f;    // = 1.25; side markers' z, in strokes ahead of the drawn-back face
    bool front_closed = false;   // = false; a glass across the front edge (a test bench that
                                 //   holds a fixed number of coins)
};

// One box of the field, in field coordinates (the field's root sits at the origin).
struct FieldBox {
    enum Kind { Solid, Pusher, PocketWall, FrontVolume, SideVolume, PocketVolume };
    std::string name;
    Kind kind;
    Vec3 center;  // pusher: drawn back; pocket wall: raised (closed)
    Vec3 size;
    Quat rotation{};  // the sloping caps beside the floor are turned about z; the rest are not
};
std::vector<FieldBox> pusher_field_boxes(const PusherFieldLayout& layout);

// The inside of the cabinet, in field coordinates: between the side walls, from the back wall
// to the front wall below the edge, from the tray up to the walls' top. A coin whose centre
// leaves it has left the cabinet.
struct FieldBounds {
    Vec3 min, max;
};
FieldBounds pusher_field_cabinet(const PusherFieldLayout& layout);
// What a stored field laid on the stage may be: the cabinet as the stage turns it (half round),
// with half a coin's margin above for a piece caught on a wall's top, its solid parts and the
// layout's coins (see FieldLimits).
FieldLimits stage_field_limits(const PusherFieldLayout& layout);

// The pusher's face offset from face_back at time t (seconds): a smooth back-and-forth.
float pusher_offset(const PusherFieldLayout& layout, double t);
// The same as the pusher's animation plays it: straight between its keys, at a clip time of
// t microseconds.
float pusher_keyed_offset(const PusherFieldLayout& layout, std::int64_t t_us);
// Where the starting pile's coins are placed (flat, in layers above the floor).
std::vector<Vec3> pusher_field_pile(const PusherFieldLayout& layout);
// The payout (BronPoint, BronPoint1, BronPoint2) and spurt (TakaraPoint1..3) markers.
struct FieldMarker {
    std::string name;
    Vec3 position;
    Quat rotation;  // coins leave a marker turned as it is
};
std::vector<FieldMarker> pusher_field_markers(const PusherFieldLayout& layout);
// How far the "Open" animation lowers the pocket walls.
float pocket_wall_drop(const PusherFieldLayout& layout);

struct PusherField {
    Object root;  // "PusherField"; everything below but the pile
    Object floor;
    Object pusher;                                    // kinematic, moved by its looping Animator clip "Push"
    Object front_volume;                              // coins over the front edge
    Object side_volume_left, side_volume_right;       // coins down the side gaps
    Object side_pockets;                              // Animator with triggers "Open" and "Retuns"
    Object pocket_volume_left, pocket_volume_right;   // behind the pocket walls
    Object BronPoint, BronPoint1, BronPoint2;         // payout markers
    Object TakaraPoint1, TakaraPoint2, TakaraPoint3;  // spurt markers
    std::vector<Object> pile;                         // the starting coins
};

// Builds the field into the scene under construction; the pile is spawned from coin_template
// (left out when it is empty).
PusherField build_pusher_field(Object coin_template, const PusherFieldLayout& layout = {});

// A coin template as the field is tuned for: tag "COIN", a thin cylinder body of the layout's
// coin size. The stage adds its own look to it.
Object make_coin_template(const PusherFieldLayout& layout = {}, std::string name = "Coin");

}  // namespace sufia
