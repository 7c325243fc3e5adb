#pragma once
// Badges that say what the stage is doing, dressing the game's own panels. Like the display
// helpers of scenes/Decor.h they read the game's public fields and decide nothing.
//
//   PoolBadge     the colours really left in the pool, as little spheres on the three-colours
//                 badge (a zombie colour added later shows too)
//   OnceHint      a hint shown the first time any stage is played, remembered in the store
//   BankShow      the medal stage's saved bank on a digit display (the menu)
//   ModelFade     a 3D model that fades away (the puff where a zombie piece is taken off)
//   GoneAtTimeUp  hides the field's bank counter when the time stage ends: the coins still
//                 falling would roll it past the score the result board reports

#include <string>
#include <vector>

#include "platform/Game.h"

namespace sufia {

class PoolBadge : public Behaviour<PoolBadge> {
public:
    Object board;               // = none; set by the scene: carries SufiaData
    std::vector<Object> balls;  // = none; set by the scene: one image per pool place shown
    Vec2 centre;                // = origin; set by the scene: where the row of balls centres
    float step = 32;            // = 32; canvas units between ball centres
    Object label;               // = none; set by the scene, optional: its text names the count

    void update() override;
};

class OnceHint : public Behaviour<OnceHint> {
public:
    std::string key;     // = ""; set by the scene: the stored integer that remembers it
    double seconds = 6;  // = 6; how long it shows at most
    Object touch;        // = none; set by the scene, optional: carries Contol; a drag ends it
    double fade = 1;     // = 1; seconds of fading at the end

    void start() override;
    void update() override;

private:
    std::int64_t shown_at_ = -1;
};

class BankShow : public Behaviour<BankShow> {
public:
    Object display;  // = none; set by the scene: carries SUJI_APP

    void start() override;
};

class ModelFade : public Behaviour<ModelFade> {
public:
    double seconds = 0.9;  // = 0.9; until it is see-through

    void start() override;
    void update() override;

private:
    std::int64_t born_ = 0;
    float alpha_ = 1;
};

class GoneAtTimeUp : public Behaviour<GoneAtTimeUp> {
public:
    Object board;         // = none; set by the scene: carries SufiaData
    bool shrink = false;  // = false; true: shrunk out of sight instead, its timed routines left
                          //   running (a field show under the result plays out as before)

    void update() override;
};

// The look of the effect where a zombie piece leaves the field: a pale puff and the piece's
// crumbs bursting outwards, fading as they go.
void zombie_gone_look(Object effect);

// The little spheres on the three-colours badge, centred at `centre` on the canvas; the
// badge's own text names how many colours the pool holds.
void pool_badge(Object badge, Object board, Vec2 centre);

// The hint over the field that it can be turned by a drag; shown once per save.
void field_drag_hint(Object touch);

}  // namespace sufia
