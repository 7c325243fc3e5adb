#include "scenes/PusherField.h"

#include "engine/Deterministic.h"
#include <algorithm>
#include <cmath>

namespace sufia {

namespace {

constexpr double kPi = 3.14159265358979323846;
constexpr float kWall = 0.4f;                               // thickness of walls and blocks
constexpr float kFloorDepth = 1.f;                          // floor slab thickness
constexpr float kTrayY = -3.f;                              // top of the tray that catches whatever the volumes let by
constexpr float kVolumeTop = -0.8f, kVolumeBottom = -2.6f;  // the collection volumes, below the floor
constexpr int kPushKeys = 24;                               // keys per pusher stroke cycle
// The slope of the caps on the blocks beside the floor: well past the angle a coin's friction
// holds it at (about 27 degrees), so that a coin landing there slides back onto the floor.
constexpr double kCapSlope = 45.0 * 3.14159265358979323846 / 180.0;

// The pusher's box centre y and height: from below the floor (nothing slips under) to its top.
float pusher_bottom() { return -0.4f; }

// The cabinet's inner faces along z: the back wall behind the drawn-back pusher, the front
// wall some way ahead of the edge (a coin thrown off the edge still lands in the front volume).
float cabinet_back(const PusherFieldLayout& l) { return std::min(l.back, l.face_back - l.pusher_depth) - 0.1f; }
float cabinet_front(const PusherFieldLayout& l) { return l.front + 2.5f; }
float cabinet_top(const PusherFieldLayout& l) { return l.wall_height + 2.f; }

}  // namespace

float pusher_offset(const PusherFieldLayout& l, double t) {
    const double phase = l.period > 0 ? std::fmod(t / l.period, 1.0) : 0.0;
    return static_cast<float>(0.5 * l.stroke * (1.0 - det::cos(2.0 * kPi * phase)));
}

// Down below the tray, so that coins fall through the opening and the pocket volume.
float pusher_keyed_offset(const PusherFieldLayout& l, std::int64_t t_us) {
    const auto length = static_cast<std::int64_t>(std::llround(l.period * 1e6));
    if (length <= 0) return 0;
    const double t = static_cast<double>(t_us % length) / 1e6;
    const double key = l.period / kPushKeys;
    const int k = std::min(kPushKeys - 1, static_cast<int>(t / key));
    const float a = pusher_offset(l, key * k), b = pusher_offset(l, key * (k + 1));
    return a + (b - a) * static_cast<float>((t - key * k) / key);
}

float cap_rise(const PusherFieldLayout& l) {
    return l.side_gap * static_cast<float>(det::sin(kCapSlope) / det::cos(kCapSlope));
}

float pocket_wall_drop(const PusherFieldLayout& l) { return l.wall_height + cap_rise(l) - kTrayY + 0.2f; }

std::vector<FieldBox> pusher_field_boxes(const PusherFieldLayout& l) {
    std::vector<FieldBox> out;
    const float hw = 0.5f * l.width;
    const float outer = hw + l.side_gap;  // inner face of the cabinet walls
    const float h = l.wall_height;
    const float back = cabinet_back(l), front = cabinet_front(l), top = cabinet_top(l);
    auto box = [&](std::string name, FieldBox::Kind k, float x0, float x1, float y0, float y1, float z0, float z1) {
        out.push_back(
            {std::move(name), k, {0.5f * (x0 + x1), 0.5f * (y0 + y1), 0.5f * (z0 + z1)}, {x1 - x0, y1 - y0, z1 - z0}});
    };

    // A slab sloping from the floor's side edge at wall height up to the cabinet wall, on top of
    // the side box that spans z0..z1: a flat top there would be a ledge that coins land on (or a
    // rising pocket wall lifts them to) and never leave. It is as thick as needed to close the
    // space between its underside and the box's top at the wall.
    auto cap = [&](std::string name, FieldBox::Kind k, float side, float z0, float z1) {
        const float sn = static_cast<float>(det::sin(kCapSlope)), cs = static_cast<float>(det::cos(kCapSlope));
        const float length = l.side_gap / cs, thick = l.side_gap * sn, rise = cap_rise(l);
        const float mid_x = side * (hw + 0.5f * l.side_gap), mid_y = l.wall_height + 0.5f * rise;
        const float half = 0.5f * static_cast<float>(kCapSlope) * side;  // about z: up towards the wall
        out.push_back({std::move(name),
                       k,
                       {mid_x + side * 0.5f * thick * sn, mid_y - 0.5f * thick * cs, 0.5f * (z0 + z1)},
                       {length, thick, z1 - z0},
                       Quat{static_cast<float>(det::cos(half)), 0, 0, static_cast<float>(det::sin(half))}});
    };

    box("Floor", FieldBox::Solid, -hw, hw, -kFloorDepth, 0, l.back, l.front);
    // Cabinet walls along the whole length, down to the tray, and its front below the edge.
    // Taller than the pocket walls and their caps, so a coin that a rising pocket wall lifts
    // falls back into the cabinet.
    box("WallL", FieldBox::Solid, -outer - kWall, -outer, kTrayY - kWall, top, back - kWall, front + kWall);
    box("WallR", FieldBox::Solid, outer, outer + kWall, kTrayY - kWall, top, back - kWall, front + kWall);
    // The back closes the cabinet behind the pusher, from the tray to the walls' top: coins
    // that slide off the plate's top or fall behind the floor stay inside.
    box("CabinetBack", FieldBox::Solid, -outer, outer, kTrayY - kWall, top, back - kWall, back);
    // High enough that a coin thrown off the edge still lands in the front volume.
    box("CabinetFront", FieldBox::Solid, -outer, outer, kTrayY, 2.f, front, front + kWall);
    box("Tray", FieldBox::Solid, -outer, outer, kTrayY - kWall, kTrayY, back, front);
    if (l.front_closed) box("FrontGlass", FieldBox::Solid, -outer, outer, -kFloorDepth, h, l.front, l.front + kWall);
    // The plate above the pusher's top: its face scrapes coins off as the pusher draws back. It
    // and the blocks beside it rise to the walls' top, out of reach of what drops and bounces
    // (a flat top at wall height there would keep every coin that lands on it).
    const float plate_face = l.face_back - l.scraper_gap;
    box("Plate", FieldBox::Solid, -hw, hw, l.pusher_top + 0.04f, top, l.back, plate_face);
    // Beside the floor: solid blocks, the pocket walls and, at the front, the open gaps; each
    // block and pocket wall beside the open floor wears a sloping cap.
    for (int side = -1; side <= 1; side += 2) {
        const char* s = side < 0 ? "L" : "R";
        const float sf = static_cast<float>(side);
        const float x0 = side < 0 ? -outer : hw, x1 = side < 0 ? -hw : outer;
        const float pocket0 = l.front - l.pocket_start, pocket1 = l.front - l.pocket_end, gap = l.front - l.gap_start;
        box(std::string("BlockRear") + s, FieldBox::Solid, x0, x1, -kFloorDepth, top, back, plate_face);
        box(std::string("BlockBack") + s, FieldBox::Solid, x0, x1, -kFloorDepth, h, plate_face, pocket0);
        cap(std::string("BlockBackCap") + s, FieldBox::Solid, sf, plate_face, pocket0);
        box(std::string("PocketWall") + s, FieldBox::PocketWall, x0, x1, kVolumeTop, h, pocket0, pocket1);
        cap(std::string("PocketWallCap") + s, FieldBox::PocketWall, sf, pocket0, pocket1);
        box(std::string("BlockMid") + s, FieldBox::Solid, x0, x1, -kFloorDepth, h, pocket1, gap);
        cap(std::string("BlockMidCap") + s, FieldBox::Solid, sf, pocket1, gap);
        box(std::string("PocketVolume") + s, FieldBox::PocketVolume, x0, x1, kVolumeBottom, kVolumeTop, pocket0, pocket1);
        box(std::string("SideVolume") + s, FieldBox::SideVolume, x0, x1, kVolumeBottom, kVolumeTop, gap, l.front);
    }
    box("FrontVolume", FieldBox::FrontVolume, -outer, outer, kVolumeBottom, kVolumeTop, l.front, front);
    // The pusher, drawn back.
    box("Pusher", FieldBox::Pusher, -hw + 0.02f, hw - 0.02f, pusher_bottom(), l.pusher_top,
        l.face_back - l.pusher_depth, l.face_back);
    return out;
}

FieldLimits stage_field_limits(const PusherFieldLayout& l) {
    const FieldBounds b = pusher_field_cabinet(l);
    const float margin = 0.5f * l.coin_diameter;
    FieldLimits out;
    // (Beside, behind and before the cabinet a centre is past a wall: it falls away. Below, the
    // margin takes a coin landing hard on the tray; the tray itself is solid.)
    out.min = {-b.max.x, b.min.y - margin, -b.max.z};
    out.max = {-b.min.x, b.max.y + margin, -b.min.z};
    out.wall_clearance = 0.5f * l.coin_diameter;
    out.coin_diameter = l.coin_diameter;
    out.coin_height = l.coin_height;
    // The solid parts a centre cannot be in, turned as the stage turns the field and drawn in
    // by a quarter of a coin's height, so that a coin pressed against one stays outside. The
    // pocket walls (lowered while the pockets are open) and the sloping caps are left out.
    const float in = 0.25f * l.coin_height;
    for (const FieldBox& box : pusher_field_boxes(l)) {
        if ((box.kind != FieldBox::Solid && box.kind != FieldBox::Pusher) || !(box.rotation == Quat{})) continue;
        const Vec3 lo{box.center.x - 0.5f * box.size.x + in, box.center.y - 0.5f * box.size.y + in,
                      box.center.z - 0.5f * box.size.z + in};
        const Vec3 hi{box.center.x + 0.5f * box.size.x - in, box.center.y + 0.5f * box.size.y - in,
                      box.center.z + 0.5f * box.size.z - in};
        out.solids.push_back({{-hi.x, lo.y, -hi.z}, {-lo.x, hi.y, -lo.z}});
    }
    return out;
}

FieldBounds pusher_field_cabinet(const PusherFieldLayout& l) {
    const float outer = 0.5f * l.width + l.side_gap;
    return {{-outer, kTrayY, cabinet_back(l)}, {outer, cabinet_top(l), cabinet_front(l)}};
}

std::vector<Vec3> pusher_field_pile(const PusherFieldLayout& l) {
    std::vector<Vec3> out;
    const float d = l.coin_diameter, pitch = d * 1.04f, row = d * 0.92f;
    const float x_lim = 0.5f * l.width - 0.5f * d - 0.02f;
    const float z0 = l.face_back + l.stroke + 0.5f * d + 0.05f, z1 = l.front - 0.5f * d;
    for (int layer = 0; static_cast<int>(out.size()) < l.pile && layer < 64; ++layer) {
        const float y = (layer + 0.5f) * l.coin_height * 1.15f + 0.005f;
        // Each layer is offset by half a coin so that it rests across the one below.
        const float shift = (layer % 2) * 0.5f * pitch;
        int r = 0;
        for (float z = z0 + (layer % 2) * 0.5f * row; z <= z1; z += row, ++r) {
            const float xs = -x_lim + ((r % 2) * 0.5f * pitch + shift);
            for (float x = xs; x <= x_lim; x += pitch) {
                if (static_cast<int>(out.size()) >= l.pile) return out;
                out.push_back({x, y, z});
            }
        }
    }
    return out;
}

std::vector<FieldMarker> pusher_field_markers(const PusherFieldLayout& l) {
    // The top point drops onto the middle of the pusher's exposed top; the other two drop on
    // the field just ahead of the pusher's reach, left and right, where the pile is pushed on
    // at once. The spurt points spread the same way, a little higher. Each is tilted, so that
    // the coins it drops land on an edge and tumble off what lies below instead of stacking
    // into a tower under it.
    const float table = l.face_back - l.scraper_gap + 0.5f * (l.scraper_gap + l.stroke);
    const float field = l.face_back + l.drop_reach * l.stroke;
    const float y = l.drop_height;
    const float x = 0.28f * l.width;
    const float tilt = l.drop_tilt;
    return {{"BronPoint", {0, y, table}, from_euler_degrees(tilt, 0, 0)},
            {"BronPoint1", {-x, y, field}, from_euler_degrees(tilt, 0, tilt)},
            {"BronPoint2", {x, y, field}, from_euler_degrees(tilt, 0, -tilt)},
            {"TakaraPoint1", {-x, y + 0.5f, table}, from_euler_degrees(tilt, 0, -tilt)},
            {"TakaraPoint2", {0, y + 0.5f, field}, from_euler_degrees(-tilt, 0, 0)},
            {"TakaraPoint3", {x, y + 0.5f, table}, from_euler_degrees(tilt, 0, tilt)}};
}

Object make_coin_template(const PusherFieldLayout& l, std::string name) {
    Object coin = create_template(std::move(name));
    coin.set_tag("COIN");
    auto& body = coin.add<RigidBody>();
    body.shape = Shape::Cylinder;
    body.size = {l.coin_diameter, l.coin_height, l.coin_diameter};
    body.friction = l.coin_friction;
    return coin;
}

PusherField build_pusher_field(Object coin_template, const PusherFieldLayout& l) {
    PusherField f;
    f.root = create_object("PusherField");
    f.side_pockets = create_object("SidePockets", f.root);
    const float drop = pocket_wall_drop(l);

    for (const FieldBox& b : pusher_field_boxes(l)) {
        Object o = create_object(b.name, b.kind == FieldBox::PocketWall ? f.side_pockets : f.root);
        o.set_local_position(b.center);
        if (!(b.rotation == Quat{})) o.set_rotation(b.rotation);
        switch (b.kind) {
        case FieldBox::Solid:
        case FieldBox::Pusher:
        case FieldBox::PocketWall: {
            auto& rb = o.add<RigidBody>();
            rb.shape = Shape::Box;
            rb.size = b.size;
            rb.is_static = b.kind == FieldBox::Solid;
            rb.kinematic = b.kind != FieldBox::Solid;
            rb.restitution = 0;
            break;
        }
        default: o.add<TriggerVolume>().size = b.size; break;
        }
        if (b.name == "Floor") f.floor = o;
        else if (b.kind == FieldBox::Pusher) f.pusher = o;
        else if (b.kind == FieldBox::FrontVolume) f.front_volume = o;
        else if (b.name == "SideVolumeL") f.side_volume_left = o;
        else if (b.name == "SideVolumeR") f.side_volume_right = o;
        else if (b.name == "PocketVolumeL") f.pocket_volume_left = o;
        else if (b.name == "PocketVolumeR") f.pocket_volume_right = o;
    }

    // The pusher's stroke as a looping clip of keys along a smooth cosine.
    auto& push = f.pusher.add<Animator>();
    const Vec3 at = f.pusher.local_position();
    AnimationClip& clip = push.add_clip("Push", l.period);
    clip.loop = true;
    for (int k = 0; k <= kPushKeys; ++k) {
        const double t = l.period * k / kPushKeys;
        clip.key({t, Vec3{at.x, at.y, at.z + pusher_offset(l, t)}, {}, {}});
    }
    push.default_clip = "Push";

    // The pocket walls sink below the floor on "Open" and come back up on "Retuns". "Open" drops
    // them from wherever they are (a jump back up to the closed height while they rise would
    // fling the coins beside them out of the cabinet), and they rise slowly, so that a coin
    // left in the gutter is lifted, not thrown.
    auto& pockets = f.side_pockets.add<Animator>();
    pockets.add_clip("Open", 0.5).key({0.5, Vec3{0, -drop, 0}, {}, {}});
    pockets.add_clip("Retuns", 2.5).key({0, Vec3{0, -drop, 0}, {}, {}}).key({2.5, Vec3{}, {}, {}});
    pockets.triggers = {{"Open", "Open"}, {"Retuns", "Retuns"}};

    for (const FieldMarker& m : pusher_field_markers(l)) {
        Object o = create_object(m.name, f.root);
        o.set_local_position(m.position);
        o.set_rotation(m.rotation);
        if (m.name == "BronPoint") f.BronPoint = o;
        else if (m.name == "BronPoint1") f.BronPoint1 = o;
        else if (m.name == "BronPoint2") f.BronPoint2 = o;
        else if (m.name == "TakaraPoint1") f.TakaraPoint1 = o;
        else if (m.name == "TakaraPoint2") f.TakaraPoint2 = o;
        else if (m.name == "TakaraPoint3") f.TakaraPoint3 = o;
    }

    if (coin_template)
        for (const Vec3& p : pusher_field_pile(l)) f.pile.push_back(spawn(coin_template, p, Quat{}));
    return f;
}

}  // namespace sufia
