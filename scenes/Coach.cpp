#include "scenes/Coach.h"

#include <algorithm>
#include <cmath>

#include "board/BoardRules.h"
#include "board/SufiaData.h"
#include "field/CoinMain.h"
#include "frontend/SaveLoad.h"
#include "scenes/Widgets.h"

namespace sufia {

namespace {
using board_rules::kZombie;

std::string plural(int n, const std::string& one, const std::string& more) {
    return std::to_string(n) + " " + (n == 1 ? one : more);
}
}  // namespace

int spheres_of(const SufiaData& b, int colour) {
    int n = 0;
    for (int c = 1; c <= board_rules::kCells; ++c) n += b.sufiaColor[static_cast<std::size_t>(c)] == colour;
    return n;
}

int rarest_colour(const SufiaData& b) {
    int best = 0, fewest = 26;
    for (int i = 1; i <= b.colorCount; ++i) {
        const int colour = b.colorSoat[static_cast<std::size_t>(i)];
        if (colour == kZombie || colour <= 0) continue;
        const int n = spheres_of(b, colour);
        if (n < fewest) {
            fewest = n;
            best = colour;
        }
    }
    return best;
}

const char* colour_name(int colour) {
    static const char* const names[] = {"empty", "red", "blue", "green", "yellow", "purple", "zombie", "gold"};
    return colour >= 0 && colour <= 7 ? names[colour] : "?";
}

Advice advise(const SufiaData& b, bool reach, bool fever, int fever_items) {
    using K = Advice::Kind;
    if (fever) return {K::Fever, "FEVER! Every line pays: chain all you can"};
    if (b.ZONMI_MODE) {
        const int left = spheres_of(b, kZombie);
        if (left > 0)
            return {K::Zombie, "Zombies: " + std::to_string(left) + " left. Clear them all\nto end zombie mode"};
        return {K::Zombie, "No zombies left: the next line\nends zombie mode"};
    }
    const int rare = rarest_colour(b);
    const int left = rare ? spheres_of(b, rare) : 0;
    const std::string name = colour_name(rare);
    if (reach) {
        if (b.colorCount == board_rules::kThreeColours && rare)
            return {K::ChanceColour, "CHANCE! Clear the last " + plural(left, name, name) + "\nand the FEVER starts"};
        return {K::Chance, "CHANCE! Take colours out of play:\nat two the FEVER starts"};
    }
    // The pool cannot shrink before the chance, but the fewer of the rarest colour are on the
    // board when a reach prize starts it, the sooner its last ones go and the fever starts.
    if (b.colorCount == board_rules::kThreeColours && fever_items > 0)
        return {K::ThreeColours, "Three colours and a fever item:\ntap the flame for a FEVER now"};
    if (b.colorCount == board_rules::kThreeColours && rare)
        return {K::ThreeColours, "Three colours! Keep " + name + " few:\nclear it in a CHANCE for a FEVER"};
    if (rare && left <= 6)
        return {K::RareColour,
                "Only " + plural(left, name, name) + " left: clear them\nto take " + name + " out of play"};
    return {K::Basics, ""};
}

// --- the coach -------------------------------------------------------------------------------

bool Coach::on() const { return stored_integers().get(off_key, 0) == 0; }

void Coach::toggle() {
    stored_integers().set(off_key, on() ? 1 : 0);
    speaking_ = false;
}

void Coach::start() {
    IntStore& store = stored_integers();
    const int plays = store.get(plays_key, 0);
    eager_ = plays < eager_plays;
    if (plays < 1000) store.set(plays_key, plays + 1);
    if (const auto* t = words.get<UiText>()) idle_text_ = t->text;
    still_since_ = now_micros();
}

void Coach::update() {
    const SufiaData* b = board.get<SufiaData>();
    UiText* t = words.get<UiText>();
    if (!b || !t) return;
    // A board that changes (a move, a chain, a refill) is a player at work: the coach waits.
    std::array<int, 26> cells{};
    for (int c = 1; c <= 25; ++c) cells[static_cast<std::size_t>(c)] = b->sufiaColor[static_cast<std::size_t>(c)];
    const std::int64_t now = now_micros();
    if (cells != last_cells_ || b->ScriptOnline) {
        last_cells_ = cells;
        still_since_ = now;
    }
    const Advice::Kind before = advice_.kind;
    advice_ = advise(*b, CoinMain::REACHS, CoinMain::FEVERS, SaveLoad::itemsLoad(board_rules::kFeverItem));
    // A chance runs on a countdown and zombies hold the bank: those are said at once, while
    // the board still moves. The rest waits for a still board, a player's pause to look.
    const bool pressing = advice_.kind >= Advice::Kind::Chance;
    const double wait = pressing ? 0 : eager_ ? eager_still : patient_still;
    const bool still = static_cast<double>(now - still_since_) / 1e6 >= wait;
    // Once said, advice stays on the line while the player works on it (its counts follow the
    // board), so that a player moving every second or two can still read it; a new kind of
    // advice waits its turn again.
    const bool said = speaking_ && advice_.kind == before;
    // Doing well needs no words: a fever, or the time stage's end.
    const bool quiet = advice_.kind == Advice::Kind::Fever || b->EndFlag || !on();
    speaking_ = !quiet && (still || said) && !advice_.text.empty();
    // Silent, the line keeps the basics for a first play and is empty after that.
    const std::string& want = speaking_ ? advice_.text : eager_ ? idle_text_ : advice_.text.empty() ? idle_text_ : "";
    if (t->text != want) t->text = want;
    // The words fade in as they start to speak, so a changing line does not flicker.
    t->color.a = speaking_ ? 1.f : 0.75f;
}

// --- the pool view ---------------------------------------------------------------------------

void PoolView::update() {
    const SufiaData* b = board.get<SufiaData>();
    if (!b) return;
    const int rare = rarest_colour(*b);
    const int n = std::clamp(b->colorCount, 0, static_cast<int>(std::min(balls.size(), counts.size())));
    bool marked = false;
    for (int i = 0; i < static_cast<int>(balls.size()); ++i) {
        const bool on = i < n;
        Object ball = balls[static_cast<std::size_t>(i)];
        Object count = i < static_cast<int>(counts.size()) ? counts[static_cast<std::size_t>(i)] : Object{};
        if (ball.active_self() != on) ball.set_active(on);
        if (count && count.active_self() != on) count.set_active(on);
        if (!on) continue;
        const int colour = b->colorSoat[static_cast<std::size_t>(i + 1)];
        if (colour >= 0 && static_cast<std::size_t>(colour) < spheres.size())
            show_texture(ball, spheres[static_cast<std::size_t>(colour)]);
        const int left = spheres_of(*b, colour);
        if (auto* t = count.get<UiText>()) {
            const std::string words = std::to_string(left);
            if (t->text != words) t->text = words;
            // The zombie colour in green, the one closest to leaving in gold.
            t->color = colour == kZombie ? Color{0.7f, 1, 0.6f, 1}
                       : colour == rare  ? Color{1, 0.86f, 0.35f, 1}
                                         : Color{0.85f, 0.87f, 1, 1};
        }
        if (colour == rare && !marked && mark) {
            marked = true;
            mark.set_position(ball.position());
        }
    }
    // The mark only while taking a colour out can still shrink the pool.
    const bool show_mark = marked && !CoinMain::FEVERS && !b->ZONMI_MODE;
    if (mark && mark.active_self() != show_mark) mark.set_active(show_mark);
}

// --- the zombie rings ------------------------------------------------------------------------

void ZombieMarks::update() {
    const SufiaData* b = board.get<SufiaData>();
    if (!b) return;
    // A slow pulse, from the clock the game already keeps.
    const float pulse = 0.65f + 0.35f * static_cast<float>(std::sin(static_cast<double>(now_micros()) / 1e6 * 5.0));
    for (int c = 1; c <= 25 && c < static_cast<int>(rings.size()); ++c) {
        Object ring = rings[static_cast<std::size_t>(c)];
        const Object sphere = b->sufias.size() > static_cast<std::size_t>(c) ? b->sufias[static_cast<std::size_t>(c)]
                                                                             : Object{};
        const bool on = b->ZONMI_MODE && b->sufiaColor[static_cast<std::size_t>(c)] == kZombie && sphere.active_self();
        if (ring.active_self() != on) ring.set_active(on);
        if (on)
            if (auto* img = ring.get<UiImage>()) img->tint.a = pulse;
    }
}

// --- the switch ------------------------------------------------------------------------------

void CoachSwitch::update() {
    const Coach* c = coach.get<Coach>();
    UiText* t = object().get<UiText>();
    if (!c || !t) return;
    const char* words = c->on() ? "Hints: on" : "Hints: off";
    if (t->text != words) t->text = words;
}

void coach_switch(Object window, Object hint, Rect rect, int layer) {
    Object o = image("CoachSwitch", window, rect, "exit_button", layer);
    o.add<UiButton>().on_click = [hint] {
        if (Coach* c = hint.get<Coach>()) c->toggle();
    };
    UiText& t = o.add<UiText>();
    t.size = 24;
    t.text = "Hints: on";
    o.add<CoachSwitch>().coach = hint;
}

// --- building ----------------------------------------------------------------------------------

void coach_the_stage(Object board, Object hint, const std::vector<Texture>& spheres, Rect pool_rect,
                     Vec2 (*cell_centre)(int cell), float cell_size) {
    Coach& coach = hint.add<Coach>();
    coach.board = board;
    coach.words = hint;

    Object pool = create_object("PoolView");
    PoolView& view = pool.add<PoolView>();
    view.board = board;
    view.spheres = spheres;
    // The ball leaves its count room for two digits (a colour can fill most of the board).
    const float slot = pool_rect.w / 5, ball = std::min({pool_rect.h - 16, slot * 0.4f, 34.f});
    // A dark strip under the pool, so its numbers read over the coins.
    Object back = image("PoolBack", pool, pool_rect, "items_usable", 21);
    back.get<UiImage>()->blocks_pointer = false;
    back.get<UiImage>()->tint = {0.3f, 0.3f, 0.45f, 0.8f};
    view.mark = image("PoolRare", pool, {-ball * 0.7f, -ball * 0.7f, ball * 1.4f, ball * 1.4f}, "select_ring", 22);
    view.mark.get<UiImage>()->blocks_pointer = false;
    view.mark.set_active(false);
    for (int i = 0; i < 5; ++i) {
        const float x = pool_rect.x + slot * static_cast<float>(i);
        const float cy = pool_rect.y + pool_rect.h / 2;
        Object b = image("PoolBall" + std::to_string(i + 1), pool, {-ball / 2, -ball / 2, ball, ball}, "sphere_0", 23);
        b.get<UiImage>()->blocks_pointer = false;
        b.set_position({x + ball / 2 + 3, cy, 0});
        view.balls.push_back(b);
        Object count = create_object("PoolCount" + std::to_string(i + 1), pool);
        UiText& t = count.add<UiText>();
        t.size = 18;
        t.outline = 2;
        t.outline_color = {0.05f, 0.04f, 0.18f, 1};
        t.align = TextAlign::Left;
        t.rect = {x + ball + 5, pool_rect.y, slot - ball - 3, pool_rect.h};
        t.layer = 23;
        view.counts.push_back(count);
    }

    Object rings = create_object("ZombieRings");
    ZombieMarks& marks = rings.add<ZombieMarks>();
    marks.board = board;
    marks.rings.push_back(Object{});
    for (int c = 1; c <= 25; ++c) {
        const Vec2 at = cell_centre(c);
        Object r = image("ZombieRing" + std::to_string(c), rings,
                         {-cell_size / 2, -cell_size / 2, cell_size, cell_size}, "zombie_ring", 4);
        r.get<UiImage>()->blocks_pointer = false;
        r.set_position({at.x, at.y, 0});
        r.set_active(false);
        marks.rings.push_back(r);
    }
}

}  // namespace sufia
