/*
 * Small behaviours that dress the stage, and the functions that build their objects. Those with an
 * update compare the clock or the board's public fields with what is on show and change only the
 * look or visibility of objects; the timed ones take their starting moment in start. OnceHint
 * alone writes to the store. pool_badge, field_drag_hint and zombie_gone_look attach PoolBadge,
 * OnceHint and ModelFade.
 */
#include "scenes/Badges.h"

#include <algorithm>
#include <cmath>

#include "board/SufiaData.h"
#include "field/Contol.h"
#include "frontend/SUJI_APP.h"
#include "frontend/SaveLoad.h"
#include "scenes/Widgets.h"

namespace sufia {

void PoolBadge::update() {
    const SufiaData* b = board.get<SufiaData>();
    if (!b) return;
    const int n = std::clamp(b->colorCount, 0, static_cast<int>(balls.size()));
    // Centres the row whatever its length: three balls 32 apart round x = 100 start at 68 and
    // stand at 68, 100 and 132.
    const float left = centre.x - step * static_cast<float>(n - 1) / 2;
    for (int i = 0; i < static_cast<int>(balls.size()); ++i) {
        Object ball = balls[static_cast<std::size_t>(i)];
        const bool on = i < n;
        if (ball.active_self() != on) ball.set_active(on);
        if (!on) continue;
        // Pool places count from 1, balls from 0. The unsigned cast turns a negative colour into a
        // huge one, so the single bound check below covers both ends.
        const auto colour = static_cast<std::size_t>(b->colorSoat[static_cast<std::size_t>(i + 1)]);
        if (colour < b->sufiaImg.size()) show_texture(ball, b->sufiaImg[colour]);
        ball.set_position({left + step * static_cast<float>(i), centre.y, 0});
    }
    if (auto* t = label.get<UiText>()) {
        const std::string words = std::to_string(n) + " COLOURS";
        if (t->text != words) t->text = words;
    }
}

// The key is stored when the hint appears, not when it ends, so a run cut short still counts as
// shown. On the early return shown_at_ stays -1, which keeps update idle.
void OnceHint::start() {
    IntStore& store = stored_integers();
    if (key.empty() || store.get(key, 0) != 0) {
        object().set_active(false);
        return;
    }
    store.set(key, 1);
    shown_at_ = now_micros();
}

// With 6 seconds and a fade of 1, the hint is solid until second 5, half see-through at 5.5 and
// switched off at 6; a drag ends it at once, without the fade.
void OnceHint::update() {
    if (shown_at_ < 0) return;
    const double t = static_cast<double>(now_micros() - shown_at_) / 1e6;
    const Contol* drag = touch.get<Contol>();
    if (t >= seconds || (drag && drag->Zflg == 1)) {
        object().set_active(false);
        return;
    }
    // Fade the whole hint out over its last second.
    const float a = static_cast<float>(std::clamp((seconds - t) / std::max(fade, 1e-3), 0.0, 1.0));
    auto fade_one = [a](Object o) {
        if (auto* img = o.get<UiImage>()) img->tint.a = a;
        if (auto* txt = o.get<UiText>()) txt->color.a = a;
    };
    fade_one(object());
    for (Object c : object().children()) fade_one(c);
}

void BankShow::start() {
    if (auto* d = display.get<SUJI_APP>()) d->SujiSTS(SaveLoad::CoinLoad());
}

void ModelFade::start() {
    born_ = now_micros();
    if (const Model* m = object().get<Model>()) alpha_ = m->color.a;
}

// Scales the alpha remembered in start, not the current one, so the fade is linear and does not
// compound: 0.7 becomes 0.35 halfway.
void ModelFade::update() {
    Model* m = object().get<Model>();
    if (!m) return;
    const double t = static_cast<double>(now_micros() - born_) / 1e6;
    m->color.a = alpha_ * static_cast<float>(std::clamp(1 - t / std::max(seconds, 1e-3), 0.0, 1.0));
}

void GoneAtTimeUp::update() {
    const SufiaData* b = board.get<SufiaData>();
    if (!b || !b->timeStage || !b->EndFlag) return;
    // Deactivating would stop the object's timed routines, hence the shrink variant. Nothing here
    // brings the object back.
    if (!shrink) object().set_active(false);
    else if (object().local_scale().x != 0) object().set_local_scale({0, 0, 0});
}

void zombie_gone_look(Object effect) {
    auto piece = [](const std::string& name, Object parent, Vec3 at, float size, Color colour) {
        Object o = create_object(name, parent);
        o.set_local_position(at);
        Model& m = o.add<Model>();
        m.shape = Shape::Sphere;
        m.size = {size, size, size};
        m.color = colour;
        m.finish = Finish::Matte;
        o.add<ModelFade>();
        return o;
    };
    // Offsets grow with the burst's scale, so the puff rises clear of the coins round it.
    piece("Puff", effect, {0, 0.6f, 0}, 1.2f, {0.85f, 1.f, 0.88f, 0.7f});
    // Crumbs sit on a ring of radius 0.5, alternately at height 0.5 and 0.65.
    for (int i = 0; i < 6; ++i) {
        const float a = static_cast<float>(i) * 1.0472f;  // a sixth of a turn apart
        piece("Crumb" + std::to_string(i + 1), effect,
              {0.5f * std::cos(a), 0.5f + 0.15f * static_cast<float>(i % 2), 0.5f * std::sin(a)}, 0.28f,
              {0.49f, 0.54f, 0.44f, 0.95f});
    }
    // The last key falls at 0.9 seconds, ModelFade's default time, so the pieces turn fully clear
    // just as the burst ends; change both together.
    Animator& anim = effect.add<Animator>();
    anim.default_clip = "burst";
    anim.add_clip("burst", 0.9)
        .key({0.0, {}, Vec3{0.5f, 0.5f, 0.5f}, {}})
        .key({0.25, {}, Vec3{1.8f, 1.8f, 1.8f}, {}})
        .key({0.9, {}, Vec3{2.6f, 2.2f, 2.6f}, {}});
}

void pool_badge(Object badge, Object board, Vec2 centre) {
    PoolBadge& p = badge.add<PoolBadge>();
    p.board = board;
    p.centre = centre;
    // The badge is its own label, so it needs a UiText for the count to appear; update skips the
    // words without one.
    p.label = badge;
    for (int i = 0; i < 5; ++i) {
        Object ball = image("PoolBall" + std::to_string(i + 1), badge, {-14, -14, 28, 28}, "", 24);
        ball.get<UiImage>()->blocks_pointer = false;
        ball.set_position({centre.x, centre.y, 0});
        p.balls.push_back(ball);
    }
}

void field_drag_hint(Object touch) {
    Object hint = image("FieldDragHint", {}, {150, 1000, 420, 110}, "drag_hint", 30);
    hint.get<UiImage>()->blocks_pointer = false;
    UiText& t = hint.add<UiText>();
    t.text = "Drag here to look around";
    t.size = 26;
    t.outline = 2;
    t.outline_color = {0.05f, 0.04f, 0.18f, 1};
    t.rect = {150, 1000, 420, 60};
    OnceHint& h = hint.add<OnceHint>();
    // This name is what a save remembers: under a new one, the hint would show again to players
    // who have already seen it.
    h.key = "hint_field_drag";
    h.touch = touch;
}

}  // namespace sufia
