// The stage scenes "MedalGame" and "TimeGame".
//
// Build order matters in one way: the board's object (with SufiaData) is made first, so the
// medal field can link itself to it, and before the cell objects, so that the board's start
// step paints spheres whose own start step has not run yet (sufiaColor keeps the paint).
//
// Sections: small builders; the cells; flights and flowers; panels and buttons; the time
// stage; the whole stage.

#include "scenes/Stage.h"

#include <string>
#include <vector>

#include "board/AnimeMovEnd.h"
#include "board/BoardRules.h"
#include "board/BoomScript.h"
#include "board/BuhinProgram.h"
#include "board/Flower.h"
#include "board/IdoSufia.h"
#include "board/MovSufia.h"
#include "board/SufiaData.h"
#include "board/smoalscorebd.h"
#include "board/sufiaColor.h"
#include "engine/Engine.h"
#include "frontend/AdMobBanner.h"
#include "frontend/SUJI_APP.h"
#include "frontend/ScoreNotice.h"
#include "frontend/TimeDel.h"
#include "scenes/Badges.h"
#include "scenes/Coach.h"
#include "scenes/ResultStanding.h"
#include "scenes/Decor.h"
#include "scenes/FieldLooks.h"
#include "scenes/Refusals.h"
#include "scenes/StripFollow.h"
#include "scenes/StageField.h"
#include "scenes/Widgets.h"

namespace sufia {

namespace {

using namespace stage_layout;

// Lengths of the board's animations, in seconds.
constexpr double kBurst = 0.4;
constexpr double kArrive = 0.25;
constexpr double kWarp = 0.3;
constexpr float kFaintScale = 0.72f, kFaintAlpha = 0.38f;  // the first choice's waiting image
constexpr double kFlowerPop = 1.2;
constexpr double kFirework = 0.8;
constexpr double kCountDigit = 0.9;  // each countdown picture hides itself before the next
constexpr double kTimeUpBoard = 2.0;
constexpr double kZombieRemoval = 1.5;
constexpr double kSmallBoard = 1.0;

// --- small builders ------------------------------------------------------------------------

// An image standing at a canvas point, its rect centred on it.
Object centred(const std::string& name, Object parent, Vec2 at, float w, float h, const std::string& tex, int layer) {
    Object o = image(name, parent, {-w / 2, -h / 2, w, h}, tex, layer);
    o.set_position({at.x, at.y, 0});
    return o;
}

// Words on a picture; an empty rect takes the rect of the object's own image.
struct Words {
    float size = 28;
    Color color{1, 1, 1, 1};
    float outline = 0;
    Color outline_color{0.08f, 0.05f, 0.18f, 1};
    Rect rect{};
};
UiText& label(Object o, std::string text, Words w = {}) {
    UiText& t = o.add<UiText>();
    t.text = std::move(text);
    t.size = w.size;
    t.color = w.color;
    t.outline = w.outline;
    t.outline_color = w.outline_color;
    t.rect = w.rect;
    return t;
}

// A text of its own, drawn at `layer` over whatever lies there.
Object caption(const std::string& name, Object parent, Rect rect, std::string text, Words w, int layer) {
    Object o = create_object(name, parent);
    w.rect = rect;
    label(o, std::move(text), w).layer = layer;
    return o;
}

constexpr Color kGoldText{1, 0.86f, 0.35f, 1};
constexpr float kGlowFrom = 616;  // the stage's ground glows towards the gold rule under the field from here
// The result panel's lines, inside its border.
// A result line's box is taller than the 32 between lines, centred on its line: a page that
// lowered its drawing density rounds the least text up a little, and that must stay inside.
constexpr float kResultX = 92, kResultW = 536, kResultLineH = 36;

// A dark veil over the whole canvas under a window: the window reads as the thing to answer,
// and nothing under it takes a tap.
void shade(const std::string& name, Object window, int layer) {
    Object o = create_object(name, window);
    UiImage& img = o.add<UiImage>();
    img.rect = {0, 0, 720, 1280};
    img.tint = {0.02f, 0.02f, 0.08f, 0.55f};
    img.layer = layer;
}
constexpr Color kDeepRed{0.45f, 0.04f, 0.04f, 1};

// A button calling an operation of T on target (looked up at the click, so a target that is
// gone makes the button do nothing).
template <class T, class... A>
Object button(const std::string& name, Object parent, Rect rect, const std::string& tex, int layer, Object target,
              void (T::*op)(A...), A... args) {
    Object o = image(name, parent, rect, tex, layer);
    o.add<UiButton>().on_click = [target, op, args...] {
        if (T* c = target.get<T>()) (c->*op)(args...);
    };
    return o;
}

// A board button that says why, on the refusal note, when the board turns its press down.
void tells_refusals(Object o, Object board, Object note, BoardMove move, int cell, Vec2 near) {
    UiButton* bt = o.get<UiButton>();
    if (!bt) return;
    bt->on_click = [board, note, move, cell, near, press = bt->on_click] {
        press_on_board(board, note, move, cell, near, press);
    };
}

// The note that says why a move was refused: a label in the stage's style over the board,
// seen through by the pointer.
Object refusal_note() {
    Object o = image("RefusalNote", {}, {-220, -30, 440, 60}, "items_usable", 58);
    UiImage& img = *o.get<UiImage>();
    img.blocks_pointer = false;
    img.tint = {1, 1, 1, 0.92f};
    o.add<AudioSource>();
    RefusalNote& note = o.add<RefusalNote>();
    note.SE = sound("se_refuse");
    note.text = caption("RefusalWords", o, {-214, -28, 428, 56}, "", {.size = 22, .color = kGoldText, .outline = 2}, 59);
    o.set_active(false);
    return o;
}

// The button's presses go on the run's tape (a replay's inputs) before they act.
void taped(Object o, const char* kind, int arg) {
    UiButton* b = o.get<UiButton>();
    b->on_click = [inner = b->on_click, kind, arg] {
        if (Engine* e = Engine::current()) e->tape_input(kind, arg);
        inner();
    };
}

// An animation played from its start at every activation of the object.
AnimationClip& animation(Object o, const std::string& clip, double length) {
    Animator& a = o.add<Animator>();
    a.default_clip = clip;
    return a.add_clip(clip, length);
}

std::vector<Texture> sphere_textures() {
    std::vector<Texture> t;
    for (int c = 0; c <= 7; ++c) t.push_back(texture("sphere_" + std::to_string(c)));
    return t;
}

// --- the cells -----------------------------------------------------------------------------

// An arrival or warp animation of one cell, ending through its IdoSufia relay.
Object cell_animation(const std::string& name, Object anchor, int cell, double length, IdoSufia relay, Keyframe from,
                      Keyframe to) {
    Object o = image(name, anchor, {-kCell / 2 + 3, -kCell / 2 + 3, kCell - 6, kCell - 6}, "", 3);
    o.get<UiImage>()->blocks_pointer = false;
    relay.sufiaId = cell;
    o.add<IdoSufia>(relay);
    to.time = length;
    animation(o, "play", length).key(from).key(to).on(length, &IdoSufia::Returnsufia);
    o.set_active(false);
    return o;
}

// A ring that opens (or closes) round a warping sphere; it plays with its parent.
void warp_ring(Object warp, bool opening) {
    Object ring = image(warp.name() + "Ring", warp, {-kCell / 2, -kCell / 2, kCell, kCell}, "warp_ring", 4);
    ring.get<UiImage>()->blocks_pointer = false;
    const float from = opening ? 0.4f : 1.3f, to = opening ? 1.3f : 0.4f;
    animation(ring, "ring", kWarp)
        .key({0.0, {}, Vec3{from, from, 1}, Color{1, 1, 1, 1}})
        .key({kWarp, {}, Vec3{to, to, 1}, Color{1, 1, 1, 0.1f}});
}

// The sphere of a cell (its colour component) and the marker that fireworks and flights start
// from.
Object cell_sphere(SufiaData& b, Object anchor, int c, const std::string& n) {
    image("Socket" + n, anchor, {-kCell / 2 + 2, -kCell / 2 + 2, kCell - 4, kCell - 4}, "sphere_0", 1);
    Object sphere = image("Sphere" + n, anchor, {-kCell / 2 + 4, -kCell / 2 + 4, kCell - 8, kCell - 8}, "", 2);
    sphere.add<sufiaColor>();
    b.sufias[c] = sphere;
    b.sufiaPoint[c] = create_object("Point" + n, anchor);
    return sphere;
}

// The burst a cleared sphere plays, with a star flash behind it; it hands the cell back when
// it ends (BoomScript).
Object cell_burst(Object anchor, const std::string& n, Object sphere, const std::vector<Texture>& spheres) {
    Object burst = image("Burst" + n, anchor, {-kCell / 2, -kCell / 2, kCell, kCell}, "", 4);
    burst.get<UiImage>()->blocks_pointer = false;
    BoomScript& boom = burst.add<BoomScript>();
    boom.BoomSufia = burst;
    boom.Nomalsufia = sphere;
    boom.sufiaImg = spheres;
    animation(burst, "burst", kBurst)
        .key({0.0, {}, Vec3{1, 1, 1}, Color{1, 1, 1, 1}})
        .key({kBurst, {}, Vec3{1.6f, 1.6f, 1}, Color{1, 1, 1, 0}})
        .on(kBurst, &BoomScript::Returnsufia);
    Object flash = image("Flash" + n, burst, {-kCell * 0.7f, -kCell * 0.7f, kCell * 1.4f, kCell * 1.4f}, "burst", 3);
    flash.get<UiImage>()->blocks_pointer = false;
    animation(flash, "flash", kBurst)
        .key({0.0, {}, Vec3{0.3f, 0.3f, 1}, Color{1, 1, 1, 0.9f}})
        .key({kBurst, {}, Vec3{1.1f, 1.1f, 1}, Color{1, 1, 1, 0}});
    burst.set_active(false);
    return burst;
}

// The cell's moving images: a sphere arriving from each neighbour (a slide, a turn, a refill)
// and the swap's warp out and in, each with its relay's kind.
void cell_arrivals(SufiaData& b, Object anchor, int c, const std::string& n) {
    const float d = kCell;  // arrivals come from one cell away
    auto relay = [](IdoSufia::Kind kind) {
        IdoSufia r;
        r.kind = kind;
        return r;
    };
    const Keyframe home{0.0, Vec3{0, 0, 0}, {}, {}};
    b.sufiaUp[c] = cell_animation("FromAbove" + n, anchor, c, kArrive, relay(IdoSufia::Kind::FromAbove),
                                  {0.0, Vec3{0, d, 0}, {}, {}}, home);
    b.sufiaDw[c] = cell_animation("FromBelow" + n, anchor, c, kArrive, relay(IdoSufia::Kind::FromBelow),
                                  {0.0, Vec3{0, -d, 0}, {}, {}}, home);
    b.sufiaL[c] = cell_animation("FromLeft" + n, anchor, c, kArrive, relay(IdoSufia::Kind::FromLeft),
                                 {0.0, Vec3{-d, 0, 0}, {}, {}}, home);
    b.sufiaR[c] = cell_animation("FromRight" + n, anchor, c, kArrive, relay(IdoSufia::Kind::FromRight),
                                 {0.0, Vec3{d, 0, 0}, {}, {}}, home);
    // A warp-out ends on a faint, smaller image of its sphere: the first choice keeps it
    // until the second (see IdoSufia), so the player still sees what was picked.
    b.sufiaWarpOut[c] = cell_animation("WarpOut" + n, anchor, c, kWarp, relay(IdoSufia::Kind::WarpOut),
                                       {0.0, {}, Vec3{1, 1, 1}, Color{1, 1, 1, 1}},
                                       {0.0, {}, Vec3{kFaintScale, kFaintScale, 1}, Color{1, 1, 1, kFaintAlpha}});
    b.sufiaWarpint[c] = cell_animation("WarpIn" + n, anchor, c, kWarp, relay(IdoSufia::Kind::WarpIn),
                                       {0.0, {}, Vec3{0, 0, 1}, {}}, {0.0, {}, Vec3{1, 1, 1}, {}});
    warp_ring(b.sufiaWarpOut[c], true);
    warp_ring(b.sufiaWarpint[c], false);
}

// The cell's small score board (a clear's points), hidden until shown.
Object cell_small_board(Object anchor, const std::string& n) {
    Object small = image("SmallBoard" + n, anchor, {-20, -kCell / 2, 40, 20}, "small_board", 5);
    small.add<smoalscorebd>();
    animation(small, "show", kSmallBoard).on(kSmallBoard, &smoalscorebd::Dels);
    return small;
}

// The cell's tap area: seen through, it only takes the pointer; a tap is taped, and a refused
// one says why on the note.
void cell_tap(Object anchor, int c, const std::string& n, Vec2 at, Object board, Object note) {
    Object tap = button("Tap" + n, anchor, {-kCell / 2, -kCell / 2, kCell, kCell}, "", 6, board,
                        &SufiaData::SfiaChoisBot, static_cast<std::int32_t>(c));
    taped(tap, "tap", c);
    tap.get<UiImage>()->tint = {1, 1, 1, 0};
    // The note over the cell, but under the top row's cells: over them it would cover the
    // hint line, where the coach speaks.
    tells_refusals(tap, board, note, BoardMove::Swap, c, {at.x, c <= 5 ? at.y - 66 : at.y + 66});
}

// One cell of the board. Its objects keep the order they are made in here (the world updates
// them in that order, so a run depends on it).
void build_cell(SufiaData& b, Object grid, int c, Object board, Object note, const std::vector<Texture>& spheres) {
    const std::string n = std::to_string(c);
    const Vec2 at = cell_centre(c);
    Object anchor = create_object("Cell" + n, grid);
    anchor.set_position({at.x, at.y, 0});
    const Object sphere = cell_sphere(b, anchor, c, n);
    b.sufiaBoom[c] = cell_burst(anchor, n, sphere, spheres);
    cell_arrivals(b, anchor, c, n);
    b.smoalSboad[c] = cell_small_board(anchor, n);
    cell_tap(anchor, c, n, at, board, note);
}

// The first tapped cell wears a ring until the second tap.
void build_choice_marker(Object board) {
    Object marker = create_object("ChoiceMarker");
    ChoiceMarker& m = marker.add<ChoiceMarker>();
    m.board = board;
    m.ring = centred("ChoiceRing", marker, {0, 0}, kCell + 8, kCell + 8, "select_ring", 5);
    m.ring.get<UiImage>()->blocks_pointer = false;
    m.ring.set_active(false);
    m.cells.push_back({});
    for (int c = 1; c <= board_rules::kCells; ++c) m.cells.push_back(cell_centre(c));
}

// Row strips beside the board: a horizontal drag slides the row, a tap slides it right;
// the strip follows the pointer while held.
void build_row_strips(Object board, Object note) {
    for (int r = 1; r <= board_rules::kSide; ++r) {
        const float y = kTop - kCell * static_cast<float>(r);
        Object strip = image("RowStrip" + std::to_string(r), {}, {kStripX, y + 4, kStripW, kCell - 8}, "row_strip", 2);
        // Its press area, seen through: the row's whole height, from the board's edge to near
        // the button column (44 CSS px wide on a phone 390 px wide).
        Object strip_tap = image("RowStripTap" + std::to_string(r), strip, {kStripX - 8, y, kStripW + 14, kCell}, "", 2);
        strip_tap.get<UiImage>()->tint = {1, 1, 1, 0};
        PointerArea& p = strip.add<PointerArea>();
        const std::int32_t row = r;
        const Vec2 near{kStripX, y + kCell / 2 + 62};
        strip.add<StripFollow>();
        p.on_down = [board, strip, row] {
            if (auto* f = strip.get<StripFollow>()) f->press();
            if (auto* s = board.get<SufiaData>()) s->Idobot1Dowm(row);
        };
        p.on_up = [board, note, strip, row, near] {
            if (auto* f = strip.get<StripFollow>()) f->release();
            press_on_board(board, note, BoardMove::Slide, row, near, [board, row] {
                auto* s = board.get<SufiaData>();
                if (!s) return;
                // A release that the strip takes is taped as the slide it makes.
                if (Engine* e = Engine::current(); e && s->botX > 0 && !s->botLock)
                    e->tape_input(pointer().position.x < s->botX ? "slide_left" : "slide_right", row);
                s->Idobot1Up(row);
            });
        };
        p.on_exit = [board, row] {
            if (auto* s = board.get<SufiaData>()) s->Idobot1Exit(row);
        };
    }
}

void build_cells(SufiaData& b, Object board, Object note, const std::vector<Texture>& spheres) {
    for (auto* list : {&b.sufias, &b.sufiaPoint, &b.sufiaBoom, &b.sufiaUp, &b.sufiaDw, &b.sufiaL, &b.sufiaR,
                       &b.sufiaWarpOut, &b.sufiaWarpint, &b.smoalSboad})
        list->assign(26, Object{});
    Object grid = image("BoardBack", {}, {kLeft - 8, kTop - kBoardSize - 8, kBoardSize + 16, kBoardSize + 16},
                        "board_back", 0);
    for (int c = 1; c <= board_rules::kCells; ++c) build_cell(b, grid, c, board, note, spheres);
    build_choice_marker(board);
    build_row_strips(board, note);
}

// --- flights and flowers -----------------------------------------------------------------

void build_flights(SufiaData& b, Object board, Object field) {
    // Icons and their target share this parent, so their local positions compare.
    Object layer = create_object("Flights");
    Object target = centred("FlowerTarget", layer, {80, 600}, 76, 76, "flower_target", 7);
    Flower& flower = target.add<Flower>();
    flower.FlowerObj.assign(1, Object{});
    flower.FlowerScore.assign(1, Object{});
    for (int k = 1; k <= 4; ++k) {
        const std::string n = std::to_string(k);
        // Pop-ups rise up the left edge of the field, one above the other.
        Object pop = centred("Flower" + n, {}, {82, 690 + 88.f * static_cast<float>(k - 1)}, 132, 96, "flower", 8);
        pop.get<UiImage>()->blocks_pointer = false;
        AnimeMovEnd& end = pop.add<AnimeMovEnd>();
        end.mainObj = target;
        end.Ids = k;
        animation(pop, "pop", kFlowerPop)
            .key({0.0, {}, Vec3{0.2f, 0.2f, 1}, Color{1, 1, 1, 1}})
            .key({0.25, {}, Vec3{1.2f, 1.2f, 1}, {}})
            .key({0.4, {}, Vec3{1, 1, 1}, {}})
            .key({0.9, {}, {}, Color{1, 1, 1, 1}})
            .key({kFlowerPop, {}, {}, Color{1, 1, 1, 0}})
            .on(kFlowerPop, &AnimeMovEnd::Movend);
        Object score = create_object("FlowerScore" + n, pop);
        digits(score, {-44, -19, 88, 38}, 4, 8);
        flower.FlowerObj.push_back(pop);
        flower.FlowerScore.push_back(score);
    }

    b.sufiaMov.assign(5, Object{});
    for (int k = 1; k <= 4; ++k) {
        Object icon = centred("Flight" + std::to_string(k), layer, {0, 0}, 60, 60, "flight_icon", 9);
        icon.get<UiImage>()->blocks_pointer = false;
        MovSufia& m = icon.add<MovSufia>();
        m.CoinMains = field;
        m.SufiaMains = board;
        m.TG = target;
        m.IDs = k;
        icon.set_active(false);
        b.sufiaMov[k] = icon;
    }

    b.hanabi.assign(5, Object{});
    for (int k = 1; k <= 4; ++k) {
        Object fw = centred("Firework" + std::to_string(k), {}, {0, 0}, 190, 190, "firework", 9);
        fw.get<UiImage>()->blocks_pointer = false;
        fw.add<AnimeMovEnd>();
        animation(fw, "burst", kFirework)
            .key({0.0, {}, Vec3{0.3f, 0.3f, 1}, Color{1, 1, 1, 1}})
            .key({kFirework, {}, Vec3{1.4f, 1.4f, 1}, Color{1, 1, 1, 0}})
            .on(kFirework, &AnimeMovEnd::MovendNomal);  // frees its slot
        fw.set_active(false);
        b.hanabi[k] = fw;
    }
}

// --- panels and buttons --------------------------------------------------------------------

void build_panels(SufiaData& b, Object board, Object note) {
    // The right column: the rotation button, then the three items with their stored counts.
    const float top = kTop - 90;
    Object rotate = button("Rotate", {}, {kColumnX, top, kColumnW, 90}, "rotate_button", 6, board,
                           &SufiaData::kaitenSufia);
    taped(rotate, "rotate", 0);
    tells_refusals(rotate, board, note, BoardMove::Rotate, 0, {kColumnX + kColumnW / 2, top + 45});
    b.tukae = image("ItemsUsable", {}, {kColumnX + 10, top - 44, kColumnW - 20, 38}, "items_usable", 6);
    label(b.tukae, "ITEMS", {.size = 22, .color = kGoldText});
    Object* counts[] = {&b.itemDsp1, &b.itemDsp2, &b.itemDsp3};
    void (SufiaData::*ops[])() = {&SufiaData::ZonbiDelBot, &SufiaData::forcedSideSet, &SufiaData::forcedFever};
    const BoardMove moves[] = {BoardMove::ZombieItem, BoardMove::PocketItem, BoardMove::FeverItem};
    for (int k = 1; k <= 3; ++k) {
        const std::string n = std::to_string(k);
        // Three tiles from under the items label down to the board's bottom edge, each 100
        // tall: 44 CSS px on a phone 320 px wide.
        const float y = top - 50 - 100 - 102.f * static_cast<float>(k - 1);
        const float x = kColumnX;
        Object bt = button("Item" + n + "Button", {}, {x, y, kColumnW, 100}, "item_slot", 6, board, ops[k - 1]);
        taped(bt, "item", k);
        tells_refusals(bt, board, note, moves[k - 1], 0, {x + kColumnW / 2, y + 50});
        Object icon = image("Item" + n + "Icon", bt, {x + 10, y + 14, 72, 72}, "item_" + n, 7);
        icon.get<UiImage>()->blocks_pointer = false;
        Object badge = image("Item" + n + "Badge", bt, {x + 82, y + 6, 52, 34}, "count_badge", 7);
        badge.get<UiImage>()->blocks_pointer = false;
        *counts[k - 1] = create_object("Item" + n + "Count", bt);
        digits(*counts[k - 1], {x + 88, y + 10, 40, 26}, 2, 7);
    }

    // Spheres refilling the top row drop in from under this band, in the stage's own colours
    // (its flat ground, then the glow of the gold rule under the field in a few steps), rather
    // than over the hint's words above the board; the rule itself stays in sight.
    struct Step {
        float top;
        Color tint;
    };
    auto rgb = [](int red, int green, int blue) { return Color{red / 255.f, green / 255.f, blue / 255.f, 1}; };
    const Step steps[] = {{kGlowFrom, rgb(35, 26, 91)},
                          {kGlowFrom + 4, rgb(41, 30, 92)},
                          {kGlowFrom + 8, rgb(50, 38, 91)},
                          {kGlowFrom + 12, rgb(60, 45, 91)},
                          {kGlowFrom + 16, rgb(69, 53, 91)}};
    float bottom = kTop + 9;
    for (const Step& st : steps) {
        Object slot = image("RefillSlot", {}, {kLeft - 8, bottom, kBoardSize + 16, st.top - bottom}, "", 3);
        slot.get<UiImage>()->tint = st.tint;
        slot.get<UiImage>()->blocks_pointer = false;
        bottom = st.top;
    }
    // A reminder for new players where the mode panels show; any panel covers it.
    // As wide as the flowers' column and the mode panels leave it (they cover it when shown):
    // two lines of a phone's smallest text hold a long advice on a screen 320 px wide.
    Object hint = caption("MoveHint", {}, {120, 556, 590, 82},
                          "Line up " + std::to_string(board_rules::kLineMin) +
                              " of one colour!\nTap two spheres to swap: " + std::to_string(board_rules::kSwapCost) +
                              " coins",
                          {.size = 20, .color = {0.78f, 0.8f, 1, 0.9f}}, 3);
    // The coach speaks on that line; the pool view sits over the field's front edge.
    // The flowers' column stands at the left edge of the field, so the pool view starts past it.
    coach_the_stage(board, hint, b.sufiaImg, {152, 648, 246, 52}, &cell_centre, kCell);

    b.Gokou = image("FeverGlow", {}, {kLeft - 22, kTop - kBoardSize - 22, kBoardSize + 44, kBoardSize + 44},
                    "fever_glow", 1);
    b.Gokou.get<UiImage>()->blocks_pointer = false;
    b.FeverPanel = image("FeverPanel", {}, {160, 556, 400, 80}, "fever_panel", 24);
    label(b.FeverPanel, "FEVER!",
          {.size = 50, .color = {1, 0.95f, 0.4f, 1}, .outline = 4, .outline_color = kDeepRed, .rect = {160, 556, 400, 66}});
    b.FeverMark = image("FeverMark", {}, {565, 562, 150, 60}, "fever_mark", 24);
    label(b.FeverMark, "FEVER",
          {.size = 24, .color = {1, 1, 0.85f, 1}, .outline = 2, .outline_color = kDeepRed, .rect = {600, 562, 115, 60}});
    b.TreeColors = image("ThreeColours", {}, {565, 560, 150, 74}, "three_colours", 23);
    label(b.TreeColors, std::to_string(board_rules::kThreeColours) + " COLOURS",
          {.size = 19, .color = kGoldText, .rect = {565, 562, 150, 32}});
    pool_badge(b.TreeColors, board, {640, 612});
    b.ZonbiMG = image("ZombieMessage", {}, {20, 704, 400, 64}, "zombie_message", 24);
    label(b.ZonbiMG, "No pay! Clear every zombie",
          {.size = 18, .outline = 2, .outline_color = {0.1f, 0.2f, 0.05f, 1}, .rect = {64, 712, 312, 50}});
    b.ZonbisMark = image("ZombieMark", {}, {kColumnX + 10, kRowY + 6, kColumnW - 20, 36}, "zombie_mark", 6);
    // The word fits inside the mark beside its icon, with room to spare for the outline.
    label(b.ZonbisMark, "ZOMBIE",
          {.size = 16, .color = {0.9f, 1, 0.8f, 1}, .rect = {kColumnX + 42, kRowY + 6, kColumnW - 54, 36}});
    b.Zonbis = image("Zombies", {}, {kStripX, kRowY, kStripW, kRowH}, "zombies", 6);
    b.ZonbiDels = image("ZombieRemoval", {}, {0, 640, 720, 640}, "zombie_removal", 40);
    b.ZonbiDels.get<UiImage>()->blocks_pointer = false;
    AnimeMovEnd& removal = b.ZonbiDels.add<AnimeMovEnd>();
    removal.mainObj = board;
    animation(b.ZonbiDels, "sweep", kZombieRemoval)
        .key({0.0, {}, {}, Color{1, 1, 1, 0}})
        .key({0.5, {}, {}, Color{1, 1, 1, 1}})
        .key({kZombieRemoval, {}, {}, Color{1, 1, 1, 0}})
        .on(kZombieRemoval, &AnimeMovEnd::ZonbiDel);
    // Where a zombie piece is taken off the field: a puff that removes itself.
    b.DelEfect = create_template("ZombieGone");
    zombie_gone_look(b.DelEfect);
    TimeDel& gone = b.DelEfect.add<TimeDel>();
    gone.Times = 1;
    gone.Del = true;
    // Built hidden where the start step hides them anyway, so the first frame shows none.
    for (Object o : {b.Gokou, b.FeverPanel, b.FeverMark, b.TreeColors, b.ZonbiMG, b.ZonbisMark, b.Zonbis, b.ZonbiDels})
        o.set_active(false);
}

// --- the time stage, leaving -------------------------------------------------------------

void build_time_and_exit(SufiaData& b, Object board) {
    b.TimerDspSub = image("TimerPanel", {}, {180, kRowY, 240, kRowH}, "timer_panel", 6);
    b.TimerDsp = create_object("Timer", b.TimerDspSub);
    digits(b.TimerDsp, {282, kRowY + 4, 126, kRowH - 8}, 3, 7);
    // The day's stage says so, and which day, over the field's top left below the side counter.
    // Made in every stage, shown in the day's only: a replay of the day's stage re-run where no
    // day is named (a verifier) builds the very same objects.
    const std::string& day = Engine::current()->run_day();
    const bool daily = b.timeStage && !day.empty();
    Object tag = image("DailyTag", {}, {20, 1128, 300, 50}, "items_usable", 20);
    tag.get<UiImage>()->blocks_pointer = false;
    UiText& t = label(tag, daily ? "Daily " + day : "",
                      {.size = 24, .color = kGoldText, .outline = 2, .rect = {32, 1128, 276, 50}});
    t.least = 0.6f;
    tag.set_active(daily);

    b.CounterTx.clear();
    for (int k = 0; k <= 3; ++k) b.CounterTx.push_back(texture("count_" + std::to_string(k)));
    b.CounterImg = centred("Countdown", {}, cell_centre(13), 260, 260, "count_3", 60);
    label(b.CounterImg, "GET READY", {.size = 28, .color = kGoldText, .outline = 3, .rect = {-160, -168, 320, 44}});
    b.CounterImg.add<AnimeMovEnd>();
    animation(b.CounterImg, "show", kCountDigit)
        .key({0.0, {}, Vec3{1.5f, 1.5f, 1}, Color{1, 1, 1, 1}})
        .key({0.3, {}, Vec3{1, 1, 1}, {}})
        .key({0.65, {}, {}, Color{1, 1, 1, 1}})
        .key({kCountDigit, {}, {}, Color{1, 1, 1, 0.2f}})
        .on(kCountDigit, &AnimeMovEnd::MovendNomal);
    b.CounterImg.set_active(false);

    b.TimeUpboad = centred("TimeUpBoard", {}, {360, 550}, 600, 260, "time_up", 70);
    label(b.TimeUpboad, "TIME UP!",
          {.size = 76, .color = {1, 0.97f, 0.85f, 1}, .outline = 5, .outline_color = kDeepRed, .rect = {-250, -90, 500, 190}});
    AnimeMovEnd& up = b.TimeUpboad.add<AnimeMovEnd>();
    up.mainObj = board;
    animation(b.TimeUpboad, "show", kTimeUpBoard)
        .key({0.0, {}, Vec3{0.2f, 0.2f, 1}, {}})
        .key({0.4, {}, Vec3{1, 1, 1}, {}})
        .on(kTimeUpBoard, &AnimeMovEnd::TimeUp);
    b.TimeUpset = image("TimeUpResult", {}, {60, 250, 600, 550}, "result_panel", 71);
    shade("ResultShade", b.TimeUpset, 69);
    label(b.TimeUpset, "SCORE",
          {.size = 50,
           .color = {1, 1, 1, 1},
           .outline = 3,
           .outline_color = {0.48f, 0.24f, 0, 1},
           .rect = {140, 680, 440, 100}});
    // Every line of the result keeps to one line inside the panel's border (a long one is set
    // smaller), from the desktop down to a 320-pixel phone.
    const Words line{.size = 22, .color = {0.8f, 0.82f, 1, 1}};
    auto result_line = [&b](const std::string& name, float y, const std::string& text, Words w) {
        Object o = caption(name, b.TimeUpset, {kResultX, y - (kResultLineH - 32) / 2, kResultW, kResultLineH}, text, w,
                           72);
        o.get<UiText>()->least = 0.6f;
        return o;
    };
    // The day's stage names itself and its day above the score; its places below are the day's.
    // (Made in every time stage, empty but in the day's: see the day's tag.)
    result_line("ResultDaily", 630, day.empty() ? "" : "Daily " + day, {.size = 26, .color = kGoldText, .outline = 2})
        .get<UiText>()
        ->rect.h = 40;
    Object note = result_line("TimeUpNote", 468, "coins in your bank at time-up", line);
    Words warn = line;
    warn.color = {1, 0.62f, 0.5f, 1};
    Object refused = result_line("ScoreNotRecorded", 468, "Your score could not be recorded.", warn);
    refused.set_active(false);
    ScoreNotice& notice = b.TimeUpset.add<ScoreNotice>();
    notice.Note = note;
    notice.NotRecorded = refused;
    // Where the score stands: the player's best, its place here with its re-run, then on the
    // world board.
    ResultStanding& standing = b.TimeUpset.add<ResultStanding>();
    standing.best = result_line("ResultBest", 436, "", {.size = 22, .color = kGoldText});
    standing.local = result_line("ResultLocal", 404, "", {.size = 22, .color = kGoldText});
    standing.world = result_line("ResultWorld", 372, "", {.size = 22, .color = {0.8f, 0.9f, 1, 1}});
    Object menu = button("ResultMenu", b.TimeUpset, {210, 300, 300, 68}, "menu_button", 72, board, &SufiaData::MenuJump);
    label(menu, "Menu", {.size = 36, .outline = 2, .outline_color = {0.05f, 0.15f, 0.45f, 1}});
    b.timeUpscore = create_object("TimeUpScore", b.TimeUpset);
    fitted_digits(b.timeUpscore, {170, 512, 380, 96}, 10, 72);

    Object exit = button("ExitButton", {}, {kLeft, kRowY, 120, kRowH}, "exit_button", 6, board, &SufiaData::ExitWindowOn);
    label(exit, "Menu", {.size = 24});
    // Its press area, seen through: from the board's bottom edge down, 99 tall (44 CSS px on a
    // phone 320 px wide), so that no press near its top lands on a cell, nor one on it elsewhere.
    Object exit_tap = image("ExitButtonTap", exit, {kLeft - 8, kTop - kBoardSize - 99, 136, 99}, "", 6);
    exit_tap.get<UiImage>()->tint = {1, 1, 1, 0};
    // Tall enough for its answers, the coach's switch and the run's seed inside its border; the
    // answers and the switch 100 tall (44 CSS px on a phone 320 px wide).
    b.ExitBotwindow1 = image("ExitWindow", {}, {110, 290, 500, 430}, "exit_window", 80);
    shade("ExitShade", b.ExitBotwindow1, 79);
    label(b.ExitBotwindow1, "Back to the menu?", {.size = 34, .color = kGoldText, .rect = {110, 624, 500, 76}});
    caption("ExitNote", b.ExitBotwindow1, {130, 552, 460, 66},
            b.timeStage ? "This play ends without a score." : "Your coins are kept.",
            {.size = 22, .color = {0.85f, 0.87f, 1, 1}}, 81);
    // The run's seed, to share: the same seed (--seed) deals the same boards and draws.
    caption("ExitSeed", b.ExitBotwindow1, {130, 300, 460, 30}, "Seed " + std::to_string(Engine::current()->seed()),
            {.size = 18, .color = {0.7f, 0.72f, 0.85f, 1}}, 81);
    Object yes = button("ExitYes", b.ExitBotwindow1, {150, 444, 180, 100}, "yes_button", 81, board, &SufiaData::MenuJump);
    label(yes, "Yes", {.size = 34, .outline = 2, .outline_color = {0.05f, 0.3f, 0.08f, 1}});
    Object no = button("ExitNo", b.ExitBotwindow1, {390, 444, 180, 100}, "no_button", 81, board,
                       &SufiaData::ExitWindowOff);
    label(no, "No", {.size = 34, .outline = 2, .outline_color = {0.4f, 0.05f, 0.05f, 1}});
    // Under the window's answers: the coach on the hint line can be switched off here.
    coach_switch(b.ExitBotwindow1, find_object("MoveHint"), {230, 336, 260, 100}, 81);
    // Escape, or a phone's back key: the exit window while playing, and away again.
    b.ExitBotwindow1.add<BackKey>().on_back = [board] {
        if (auto* s = board.get<SufiaData>()) s->ExitWindowOff();
    };
    board.add<BackKey>().on_back = [board] {
        if (auto* s = board.get<SufiaData>()) s->ExitWindowOn();
    };

    b.LoadingUi = image("LoadingUi", {}, {0, 0, 720, 1280}, "loading", 100);
    label(b.LoadingUi, "Loading...", {.size = 44, .color = kGoldText, .rect = {0, 480, 720, 80}});

    for (Object o : {b.TimerDspSub, b.TimeUpboad, b.TimeUpset, b.ExitBotwindow1, b.LoadingUi}) o.set_active(false);
}

void sounds(SufiaData& b) {
    b.SE0 = sound("se0");
    b.SE1 = sound("se1");
    b.GoodSE1 = sound("good_se1");
    b.GoodSE2 = sound("good_se2");
    b.BatSE1 = sound("bat_se1");
    b.BatSE2 = sound("bat_se2");
    b.CLEARSE = sound("clear_se");
    b.SE2 = sound("se2");
    b.SE3 = sound("se3");
}

}  // namespace

// --- the whole stage -----------------------------------------------------------------------

void build_stage(bool time_stage) {
    image("StageBack", {}, {0, 0, 720, 640}, "stage_back", -1);

    Object board = create_object("Board");
    board.add<AudioSource>();
    SufiaData& b = board.add<SufiaData>();
    b.timeStage = time_stage;
    b.sufiaImg = sphere_textures();
    sounds(b);

    // The medal field; it fills in the board's links to it (MainObj, SideObjct, ChancePanel,
    // ChanceTimes, itemPoint, items).
    const StageField field = build_stage_field(board, time_stage);
    dress_field(field);
    field.coinDsp.add<GoneAtTimeUp>().board = board;
    // The field plays on under the time stage's result, but its banners do not show over it.
    for (Object banner : {field.chancePanel, field.sideDsp, field.itemGetDsp}) {
        GoneAtTimeUp& gone = banner.add<GoneAtTimeUp>();
        gone.board = board;
        gone.shrink = true;
    }

    create_object("mainProject").add<BuhinProgram>().MainPrograms = board;

    const Object note = refusal_note();
    build_cells(b, board, note, b.sufiaImg);
    build_flights(b, board, field.main);
    build_panels(b, board, note);
    build_time_and_exit(b, board);
    field_drag_hint(field.touch);

    create_object("AdMobManager").add<AdMobBanner>();
}

void register_stage_scenes(Engine& engine) {
    engine.register_scene("MedalGame", [] { build_stage(false); });
    engine.register_scene("TimeGame", [] { build_stage(true); });
}

}  // namespace sufia
