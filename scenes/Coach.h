#pragma once
// The stage's teachers, dressing the board's panels: they read the game's public fields and
// decide nothing of the rules.
//
//   Coach      the hint line over the board: what would help now (the rarest colour and that
//              clearing it takes the colour out of play, which colour's last spheres start the
//              fever under reach, how many zombies are left), first said while the board
//              stands still (a chance and zombies at once), then kept while the player works
//              on it, and quiet while the player is doing well; eager in the first plays,
//              patient later, and off when the player switched it off (a stored integer)
//   PoolView   the colours in play with how many spheres of each are on the board, the one
//              closest to leaving marked
//   ZombieMarks a ring on every zombie sphere while zombie mode lasts

#include <array>
#include <cstdint>
#include <string>
#include <vector>

#include "platform/Game.h"

namespace sufia {

class SufiaData;

// What the coach would say about a board; `kind` orders them from the least to the most
// pressing.
struct Advice {
    enum class Kind { Basics, RareColour, ThreeColours, Chance, ChanceColour, Zombie, Fever };
    Kind kind = Kind::Basics;
    std::string text;
};

// Spheres of `colour` on the board's 25 cells.
int spheres_of(const SufiaData& b, int colour);
// The pool colour with the fewest spheres on the board (ties: the first in pool order),
// leaving the zombie colour out; 0 when the pool holds none.
int rarest_colour(const SufiaData& b);
// The colour's name as the hint line writes it ("red", ..., "zombie", "gold").
const char* colour_name(int colour);
// `fever_items`: fever items in store (at three colours one starts the fever at once).
Advice advise(const SufiaData& b, bool reach, bool fever, int fever_items = 0);

class Coach : public Behaviour<Coach> {
public:
    Object board;                           // = none; set by the scene: carries SufiaData
    Object words;                           // = none; set by the scene: carries the hint's UiText
    std::string plays_key = "coach_plays";  // = "coach_plays"; stored: stage plays begun
    std::string off_key = "coach_off";      // = "coach_off"; stored: 1 when switched off
    int eager_plays = 5;                    // = 5; the first plays see the coach at once
    double eager_still = 1;                 // = 1; seconds of a still board before it speaks
    double patient_still = 9;               // = 9; the same after the first plays (a chance and
                                            //   zombies are said at once)

    void start() override;
    void update() override;

    bool speaking() const { return speaking_; }
    const Advice& advice() const { return advice_; }
    // Turns the coach off or on for this and later plays.
    void toggle();
    bool on() const;

private:
    bool eager_ = true;
    bool speaking_ = false;
    Advice advice_;
    std::array<int, 26> last_cells_{};
    std::int64_t still_since_ = 0;
    std::string idle_text_;
};

class PoolView : public Behaviour<PoolView> {
public:
    Object board;                  // = none; set by the scene: carries SufiaData
    std::vector<Object> balls;     // = none; set by the scene: a sphere image per place
    std::vector<Object> counts;    // = none; set by the scene: a UiText per place
    Object mark;                   // = none; set by the scene: the ring on the rarest colour
    std::vector<Texture> spheres;  // = none; set by the scene: sphere pictures 0..7

    void update() override;
};

class ZombieMarks : public Behaviour<ZombieMarks> {
public:
    Object board;               // = none; set by the scene: carries SufiaData
    std::vector<Object> rings;  // = none; set by the scene: elements 1..25, one per cell

    void update() override;
};

// The exit window's switch for the coach: its words say whether the coach is on.
class CoachSwitch : public Behaviour<CoachSwitch> {
public:
    Object coach;  // = none; set by the scene: carries Coach

    void update() override;
};

// A button on `window` that turns the coach on the hint line `hint` off and on.
void coach_switch(Object window, Object hint, Rect rect, int layer);

// Builds the coach on the hint line (rect on the canvas, the default words shown until it
// speaks), the pool view in `pool_rect` and the zombie rings over the cells, whose centres are
// given by `cell_centre`.
void coach_the_stage(Object board, Object hint, const std::vector<Texture>& spheres, Rect pool_rect,
                     Vec2 (*cell_centre)(int cell), float cell_size);

}  // namespace sufia
