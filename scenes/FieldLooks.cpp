// Looks of the medal field. Sections: colours; the build; the prize pieces; chests and the
// treasure box; the fever event; the cabinet; the cameras.

#include "scenes/FieldLooks.h"

#include <algorithm>
#include <cmath>
#include <string>

#include "engine/Engine.h"
#include "field/TakarabakoBn.h"

namespace sufia {

namespace {

// --- colours -------------------------------------------------------------------------------

Color rgb(std::uint32_t hex, float a = 1) {
    return {static_cast<float>((hex >> 16) & 0xff) / 255.f, static_cast<float>((hex >> 8) & 0xff) / 255.f,
            static_cast<float>(hex & 0xff) / 255.f, a};
}

const Color kFloor = rgb(0x1F3C78);
const Color kMachine = rgb(0x4A3A8C);
const Color kChrome = rgb(0x9AA3B4);
const Color kGlass = rgb(0xA8D8FF, 0.28f);
const Color kSlide = rgb(0xFF8F00);
const Color kWood = rgb(0x7A3E12);
const Color kGold = rgb(0xF5C342);

Model& model(Object o, Shape shape, Vec3 size, Color c, Finish f = Finish::Glossy) {
    Model& m = o.add<Model>();
    m.shape = shape;
    m.size = size;
    m.color = c;
    m.finish = f;
    return m;
}

// A looks-only part: a model on an object of its own, placed relative to `parent`.
Object part(const std::string& name, Object parent, Vec3 at, Shape shape, Vec3 size, Color c, Finish f = Finish::Glossy,
            Quat turn = {}) {
    Object o = create_object(name, parent);
    o.set_local_position(at);
    if (!(turn == Quat{})) o.set_rotation(parent ? parent.rotation() * turn : turn);
    model(o, shape, size, c, f);
    return o;
}

// --- the build -----------------------------------------------------------------------------

// The floor of the field: the fixed body with the largest footprint.
struct Bounds {
    float x0 = 1e9f, x1 = -1e9f, y1 = 0, z0 = 1e9f, z1 = -1e9f;  // y1: the floor's top
    bool empty() const { return x0 > x1; }
};

// Colour of a fixed or kinematic body by the name the build gives it.
Color build_colour(const std::string& name, Finish& finish) {
    finish = Finish::Glossy;
    auto has = [&name](const char* w) { return name.find(w) != std::string::npos; };
    if (has("Floor") || has("floor")) return kFloor;
    if (has("Pusher") || has("pusher")) return kChrome;
    if (has("suberidai") || has("SUBERIDAI") || has("Slide") || has("slide")) return kSlide;
    if (has("Back") || has("back")) return kMachine;
    if (has("Wall") || has("wall") || has("Guard") || has("guard")) return kGlass;
    if (has("CabinetFront")) return kGlass;  // the lip below the edge: the edge stays in view
    return rgb(0x5C6F94);
}

// Every body of the build that has no looks yet gets a model of its own shape and size.
Bounds dress_build(World& world, const StageField& f) {
    Bounds b;
    float footprint = 0;
    for (Object o : world.objects()) {
        const RigidBody* body = o.get<RigidBody>();
        if (!body || !(body->kinematic || body->is_static) || o.get<Model>()) continue;
        Finish finish;
        const Color c = build_colour(o.name(), finish);
        model(o, body->shape, body->size, c, finish);
        if (o == f.pusher || o == f.suberidai || o == f.SUBERIDAI) continue;  // moving or shown now and then
        // The floor is the body named so; else the largest footprint (the tray below the
        // floor is larger, and framing the camera on it would put the field far off).
        const bool named_floor = o.name() == "Floor";
        if (body->shape != Shape::Box || (!named_floor && body->size.x * body->size.z <= footprint)) continue;
        footprint = named_floor ? 1e30f : body->size.x * body->size.z;
        const Vec3 p = o.position();
        b = {p.x - body->size.x / 2, p.x + body->size.x / 2, p.y + body->size.y / 2, p.z - body->size.z / 2,
             p.z + body->size.z / 2};
    }
    // The pusher's face towards the player carries a red band.
    if (const RigidBody* pb = f.pusher.get<RigidBody>()) {
        const float face = f.front.position().z > f.pusher.position().z ? 1.f : -1.f;
        part("PusherBand", f.pusher, {0, pb->size.y * 0.1f, face * (pb->size.z / 2 + 0.01f)}, Shape::Box,
             {pb->size.x * 0.98f, pb->size.y * 0.45f, 0.04f}, rgb(0xE53935));
    }
    return b;
}

// Side pockets: see-through green trays on the pocket volumes, seen only while lifted open.
void dress_pockets(const StageField& f) {
    for (Object pocket : f.sidePockets.children()) {
        const TriggerVolume* v = pocket.get<TriggerVolume>();
        if (!v) continue;
        part(pocket.name() + "Tray", pocket, {0, 0, 0}, Shape::Box, {v->size.x, v->size.y * 0.9f, v->size.z},
             rgb(0x43E07A, 0.45f));
        part(pocket.name() + "Rim", pocket, {0, v->size.y * 0.45f, 0}, Shape::Box,
             {v->size.x * 1.04f, 0.08f, v->size.z * 1.02f}, rgb(0x1B5E20));
    }
}

// --- the prize pieces ----------------------------------------------------------------------

struct PrizeLook {
    Color colour;
    Finish finish;
};
// By prize id (element 0 is the second blank): each piece reads at a glance.
const PrizeLook kPrizes[11] = {
    {rgb(0xE8E8F0), Finish::Glossy},  // blank
    {rgb(0xE8E8F0), Finish::Glossy},  // blank
    {rgb(0xAB47BC), Finish::Glossy},  // follow-up by mode
    {rgb(0x26C6DA), Finish::Glossy},  // follow-up: side pockets
    {rgb(0xFFA726), Finish::Glossy},  // follow-up: slide
    {rgb(0xFF7043), Finish::Glossy},  // slide
    {rgb(0x66BB6A), Finish::Glossy},  // side pockets
    {rgb(0xEC407A), Finish::Glossy},  // stored item
    {rgb(0x7C8A70), Finish::Matte},   // zombie
    {rgb(0xE53935), Finish::Glossy},  // reach
    {rgb(0xFFC107), Finish::Metal},   // gold
};

void dress_prizes(const StageField& f) {
    for (std::size_t k = 0; k < f.items.size() && k < 11; ++k) {
        Object p = f.items[k];
        const RigidBody* body = p.get<RigidBody>();
        if (!body || p.get<Model>()) continue;
        Vec3 size = body->size;
        if (body->shape == Shape::Sphere) size = {size.x, size.x, size.x};
        model(p, body->shape, size, kPrizes[k].colour, kPrizes[k].finish);
        const float r = size.x / 2;
        if (k == 9) {  // reach: a white band round its middle
            part("Band", p, {0, 0, 0}, Shape::Cylinder, {size.x * 1.04f, size.y * 0.22f, size.x * 1.04f}, rgb(0xFFFFFF));
        } else if (k == 7) {  // stored item: a gold cap
            part("Cap", p, {0, r * 0.55f, 0}, Shape::Sphere, {r, r, r}, kGold, Finish::Metal);
        } else if (k == 8) {  // zombie: dark blotches
            part("Spot", p, {r * 0.5f, r * 0.45f, r * 0.45f}, Shape::Sphere, {r * 0.5f, r * 0.5f, r * 0.5f},
                 rgb(0x2F3A28), Finish::Matte);
        } else if (k == 5 || k == 6) {  // the two boxes: a light stripe
            part("Stripe", p, {0, 0, 0}, Shape::Box, {size.x * 1.02f, size.y * 0.25f, size.z * 1.02f}, rgb(0xFFFFFF, 1));
        }
    }
}

// --- chests and the treasure box -----------------------------------------------------------

void chest_look(Object o, float s, bool open) {
    part("Body", o, {0, 0, 0}, Shape::Box, {1.6f * s, 0.9f * s, 1.0f * s}, kWood, Finish::Glossy);
    part("Trim", o, {0, 0.1f * s, 0}, Shape::Box, {1.64f * s, 0.16f * s, 1.04f * s}, kGold, Finish::Metal);
    if (open) {
        part("Gold", o, {0, 0.45f * s, 0}, Shape::Sphere, {1.3f * s, 0.5f * s, 0.8f * s}, kGold, Finish::Metal);
        part("Lid", o, {0, 0.9f * s, -0.55f * s}, Shape::Box, {1.64f * s, 0.9f * s, 0.14f * s}, kWood);
    } else {
        part("Lid", o, {0, 0.6f * s, 0}, Shape::Box, {1.64f * s, 0.34f * s, 1.04f * s}, rgb(0x8E4A18));
        part("Lock", o, {0, 0.35f * s, 0.53f * s}, Shape::Box, {0.26f * s, 0.3f * s, 0.06f * s}, kGold, Finish::Metal);
    }
}

// The chest's fireworks: a gold flash ringed by sparks of the five sphere colours, thrown
// out and fading as the show plays (the copy removes itself after its time).
void fireworks_look(Object fw) {
    const Color cols[5] = {rgb(0xFF5252), rgb(0x40C4FF), rgb(0x69F0AE), rgb(0xFFEB3B), rgb(0xE040FB)};
    part("Flash", fw, {0, 0, 0}, Shape::Sphere, {0.7f, 0.7f, 0.7f}, rgb(0xFFF3B0), Finish::Glossy);
    for (int ring = 0; ring < 2; ++ring)
        for (int i = 0; i < 10; ++i) {
            const float a = (static_cast<float>(i) + 0.5f * static_cast<float>(ring)) * 6.2831853f / 10;
            const float r = ring ? 0.8f : 1.3f, y = ring ? 0.55f : 0.f;
            part("Spark", fw, {r * std::cos(a), y + 0.35f * std::sin(3 * a), r * std::sin(a)}, Shape::Sphere,
                 {0.24f, 0.24f, 0.24f}, cols[(i + ring) % 5], Finish::Glossy);
        }
    Animator& a = fw.add<Animator>();
    a.add_clip("Burst", 1.6)
        .key({0.0, {}, Vec3{0.2f, 0.2f, 0.2f}, {}})
        .key({0.4, {}, Vec3{1.3f, 1.3f, 1.3f}, {}})
        .key({1.6, {}, Vec3{1.9f, 1.9f, 1.9f}, {}});
    a.default_clip = "Burst";
}

void dress_chests(const StageField& f) {
    chest_look(f.takarabako, 1.3f, false);
    if (Object kara = f.chest.child("takara_kara")) chest_look(kara, 0.8f, false);
    if (Object open = f.chest.child("takara_buturi")) chest_look(open, 0.8f, true);
    if (auto* box = f.chest.get<TakarabakoBn>(); box && box->hanabi) fireworks_look(box->hanabi);
}

// --- the fever event -----------------------------------------------------------------------

void dress_event(const StageField& f) {
    // A great coin ringed by the five sphere colours; the event's clip scales it all.
    // The coin in rings: rim, face, inner ring and boss, each a little nearer the camera.
    Object e = f.eventObj;
    const Quat facing = from_euler_degrees(-80, 0, 0);
    struct Ring {
        float d, t;
        Color c;
    };
    const Ring rings[] = {{3.4f, 0.4f, rgb(0xB8860B)},
                          {3.0f, 0.5f, kGold},
                          {2.3f, 0.56f, rgb(0xC99A1E)},
                          {2.0f, 0.62f, rgb(0xFFD966)}};
    for (const Ring& r : rings)
        part("CoinRing", e, {0, 1.6f, 0}, Shape::Cylinder, {r.d, r.t, r.d}, r.c, Finish::Metal, facing);
    const Color cols[5] = {rgb(0xE53935), rgb(0x1E88E5), rgb(0x43A047), rgb(0xFFE135), rgb(0x8E24AA)};
    for (int i = 0; i < 10; ++i) {
        const float a = static_cast<float>(i) * 6.2831853f / 10;
        part("Orb" + std::to_string(i), e, {2.5f * std::cos(a), 1.6f + 2.5f * std::sin(a), 0.3f}, Shape::Sphere,
             {0.6f, 0.6f, 0.6f}, cols[i % 5]);
    }
    // A festive ground round it: a back wall scattered with lights, and a floor.
    const Vec3 at = e.position();
    part("EventBack", {}, {at.x, at.y + 2, at.z + 6}, Shape::Box, {30, 20, 0.5f}, rgb(0x3B1570), Finish::Matte);
    part("EventFloor", {}, {at.x, at.y - 2.4f, at.z}, Shape::Box, {30, 0.4f, 14}, rgb(0x22104A), Finish::Glossy);
    for (int i = 0; i < 24; ++i) {
        const float x = -9.f + static_cast<float>((i * 7) % 19), y = -1.f + static_cast<float>((i * 5) % 8);
        part("Light" + std::to_string(i), {}, {at.x + x, at.y + y, at.z + 5.6f}, Shape::Sphere, {0.3f, 0.3f, 0.3f},
             cols[i % 5]);
    }
    if (auto* cam = f.eventCam.get<Camera>()) {
        cam->viewport = kFieldViewport;
        cam->background = {0.16f, 0.05f, 0.3f, 1};
    }
}

// --- the cabinet ---------------------------------------------------------------------------

// Panels and lights round the field; nothing here has a body.
void cabinet(const Bounds& b, float front_sign) {
    if (b.empty()) return;
    const float cx = (b.x0 + b.x1) / 2, w = b.x1 - b.x0;
    const float back = front_sign > 0 ? b.z0 : b.z1;
    const float front = front_sign > 0 ? b.z1 : b.z0;
    const float depth = b.z1 - b.z0;
    // Side cabinets outside the walls, and the back board with a row of lights.
    for (float s : {-1.f, 1.f})
        part(s < 0 ? "CabinetL" : "CabinetR", {}, {cx + s * (w / 2 + 0.7f), 1.2f, (b.z0 + b.z1) / 2}, Shape::Box,
             {1.2f, 5.f, depth + 1.f}, kMachine);
    // The back board rises well above the eye: a tall phone's view, grown upward, meets it
    // rather than the fever's event set far beyond the cabinet.
    part("Backboard", {}, {cx, 8.f, back - front_sign * 1.2f}, Shape::Box, {w + 3.f, 16.f, 0.4f}, rgb(0x2A1E5C),
         Finish::Matte);
    const Color bulbs[4] = {rgb(0xFFEB3B), rgb(0xFF4081), rgb(0x40C4FF), rgb(0x69F0AE)};
    for (int i = 0; i <= 12; ++i) {
        const float x = cx - w / 2 + w * static_cast<float>(i) / 12;
        part("Bulb" + std::to_string(i), {}, {x, 4.25f, back - front_sign * 1.0f}, Shape::Sphere, {0.42f, 0.42f, 0.42f},
             bulbs[i % 4], Finish::Glossy);
    }
    part("Marquee", {}, {cx, 3.55f, back - front_sign * 1.0f}, Shape::Box, {w * 0.7f, 0.7f, 0.3f}, kGold, Finish::Metal);
    // The front lip, just under the floor's top so it never hides a coin on the floor, and the
    // dark tray that what falls drops into.
    part("FrontLip", {}, {cx, b.y1 - 0.32f, front + front_sign * 0.06f}, Shape::Box, {w + 0.2f, 0.5f, 0.14f},
         rgb(0xC89B2C), Finish::Glossy);
    // Lane lines on the floor, a hair above it, running from the pusher to the front.
    for (int i = 1; i <= 3; ++i) {
        const float x = cx - w / 2 + w * static_cast<float>(i) / 4;
        part("Lane" + std::to_string(i), {}, {x, b.y1 + 0.004f, (b.z0 + b.z1) / 2}, Shape::Box, {0.06f, 0.004f, depth},
             rgb(0x3D64B0), Finish::Matte);
    }
    part("FrontBand", {}, {cx, b.y1 + 0.004f, front - front_sign * 0.5f}, Shape::Box, {w, 0.004f, 0.12f}, rgb(0xF2C14E),
         Finish::Matte);
    part("Tray", {}, {cx, b.y1 - 3.2f, front + front_sign * 1.6f}, Shape::Box, {w + 2.4f, 0.3f, 3.4f}, rgb(0x120E2A),
         Finish::Glossy);
}

// --- the cameras ---------------------------------------------------------------------------

// The field camera stands in front of the field, above it, and looks down over the pusher.
constexpr float kEyeHeight = 8.5f, kEyeOut = 6.5f, kEyePitch = 39.f;
void frame_camera(const StageField& f, const Bounds& b, float front_sign) {
    auto* cam = f.stageCam.get<Camera>();
    if (!cam) return;
    cam->viewport = kFieldViewport;
    cam->background = {0.05f, 0.05f, 0.13f, 1};
    const float cx = b.empty() ? 0.f : (b.x0 + b.x1) / 2;
    const float front = b.empty() ? 6.f * front_sign : (front_sign > 0 ? b.z1 : b.z0);
    const float top = b.empty() ? 0.f : b.y1;
    // Eye 8.5 above and 6.5 out from the front edge, pitched down 39 degrees: with the field's
    // 50-degree view the front edge sits a fifth of the way up the frame, above the bank
    // counter and the pool view that stand on the field's lower edge, so the coins are seen
    // tipping over it and dropping into the tray; the back wall stays just inside the top.
    // (A taller screen only adds view above.)
    f.stageCam.set_position({cx, top + kEyeHeight, front + front_sign * kEyeOut});
    f.stageCam.set_rotation(from_euler_degrees(kEyePitch, front_sign > 0 ? 180.f : 0.f, 0));
}

}  // namespace

void dress_field(const StageField& f) {
    Engine* engine = Engine::current();
    if (!engine) return;
    // Which way the field faces: its front volume lies beyond the pusher.
    const float front_sign = f.front && f.pusher && f.front.position().z < f.pusher.position().z ? -1.f : 1.f;
    const Bounds b = dress_build(engine->world(), f);
    dress_pockets(f);
    dress_prizes(f);
    dress_chests(f);
    dress_event(f);
    cabinet(b, front_sign);
    frame_camera(f, b, front_sign);
}

}  // namespace sufia
