#include "scenes/Coach.h"

#include <algorithm>
#include <cmath>

#include "board/BoardRules.h"
#include "board/SufiaData.h"
#include "field/CoinMain.h"
#include "field/SideSet.h"
#include "frontend/SaveLoad.h"
#include "scenes/Widgets.h"

namespace sufia {

namespace {
using board_rules::kZombie;
}  // namespace

// --- the coach -------------------------------------------------------------------------------

bool Coach::on() const { return stored_integers().get(off_key, 0) == 0; }

void Coach::toggle() {
    stored_integers().set(off_key, on() ? 1 : 0);
    speaking_ = false;
}

void Coach::start() {
    eager_ = stored_integers().get(fevers_key, 0) < eager_fevers;
    if (const auto* t = words.get<UiText>()) idle_text_ = t->text;
    still_since_ = now_micros();
}

Situation Coach::look(const SufiaData& b) const {
    Situation s = situation_of(b);
    s.reach = CoinMain::REACHS;
    s.fever = CoinMain::FEVERS;
    s.seconds = static_cast<double>(now_micros()) / 1e6;
    for (int i = 1; i <= 3; ++i) s.items[static_cast<std::size_t>(i)] = SaveLoad::itemsLoad(i);
    s.zombies_on_field = !find_all_with_tag("Zonbi").empty();
    s.zombie_removal_playing = b.ZonbiDels.active();
    if (const SideSet* side = b.SideObjct.get<SideSet>()) s.side_pocket_seconds = side->times;
    return s;
}

// The bank's takings (a swap's price lowers the bank, not what came in) and the fevers: what
// each paid, and whether the player reached it through a chance, without the fever item.
void Coach::book_fever(const SufiaData& b, std::int64_t now) {
    const CoinMain* field = b.coinMain();
    const std::int32_t bank = field ? field->CoinScore : 0;
    if (last_bank_ >= 0 && bank > last_bank_) earned_ += bank - last_bank_;
    last_bank_ = bank;
    const int items = SaveLoad::itemsLoad(board_rules::kFeverItem);
    if (CoinMain::FEVERS && !fever_) {
        item_fever_ = fever_items_ >= 0 && items < fever_items_;
        if (!item_fever_) {
            IntStore& store = stored_integers();
            const int reached = store.get(fevers_key, 0);
            if (reached < 1000) store.set(fevers_key, reached + 1);
        }
    }
    fever_ = CoinMain::FEVERS;
    fever_items_ = items;
    if (auto ended = ledger_.step(now, earned_, CoinMain::FEVERS)) {
        haul_ = ended;
        haul_until_ = now + static_cast<std::int64_t>(haul_seconds * 1e6);
    }
}

void Coach::update() {
    const SufiaData* b = board.get<SufiaData>();
    UiText* t = words.get<UiText>();
    if (!b || !t) return;
    const std::int64_t now = now_micros();
    book_fever(*b, now);
    // A board that changes (a move, a chain, a refill) is a player at work: the coach waits.
    std::array<int, board_rules::kCellSlots> cells{};
    for (int c = 1; c <= board_rules::kCells; ++c)
        cells[static_cast<std::size_t>(c)] = b->sufiaColor[static_cast<std::size_t>(c)];
    if (cells != last_cells_ || b->ScriptOnline) {
        last_cells_ = cells;
        still_since_ = now;
    }
    const Advice::Kind before = advice_.kind;
    advice_ = advisor_.next(look(*b));
    // What the fever paid comes first, whatever the switch says: it is the play's result, not
    // advice, and a new fever or the end of the play takes it away.
    if (haul_ && now < haul_until_ && !CoinMain::FEVERS && !b->EndFlag) {
        speaking_ = true;
        const std::string want = haul_words(*haul_);
        if (t->text != want) t->text = want;
        t->color.a = 1.f;
        return;
    }
    // A chance runs on a countdown and zombies hold the bank: those are said at once, while
    // the board still moves. The rest waits for a still board, a player's pause to look.
    const bool pressing = advice_.kind >= Advice::Kind::Chance;
    const double wait = pressing ? 0 : eager_ ? eager_still : patient_still;
    const bool still = static_cast<double>(now - still_since_) / 1e6 >= wait;
    // Once said, advice stays on the line while the player works on it (its counts follow the
    // board), so that a player moving every second or two can still read it; a new kind of
    // advice waits its turn again.
    const bool said = speaking_ && advice_.kind == before;
    // Doing well needs no words: a fever (but for an item that helps it), or the end.
    const bool quiet = advice_.kind == Advice::Kind::Fever || b->EndFlag || !on();
    speaking_ = !quiet && (still || said) && !advice_.text.empty();
    // Silent, the line keeps the basics for a player still learning and is empty after that.
    const std::string& want = speaking_ ? advice_.text : eager_ ? idle_text_ : advice_.text.empty() ? idle_text_ : "";
    if (t->text != want) t->text = want;
    // The words fade in as they start to speak, so a changing line does not flicker.
    t->color.a = speaking_ ? 1.f : 0.75f;
}

// --- the pool view ---------------------------------------------------------------------------

void PoolView::update() {
    const SufiaData* b = board.get<SufiaData>();
    if (!b) return;
    const Situation seen = situation_of(*b);
    const Coach* c = coach.get<Coach>();
    const int named = c ? c->advice().target : 0;
    const int rare = named > 0 && named != kZombie ? named : rarest_colour(seen);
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
        const int left = spheres_of(seen, colour);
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
    for (int c = 1; c <= board_rules::kCells && c < static_cast<int>(rings.size()); ++c) {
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
    view.coach = hint;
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
    for (int c = 1; c <= board_rules::kCells; ++c) {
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
