#pragma once
// The game's own values that outlive scene loads: the field's three flags, the banner list,
// how the last score report ended and the rewarded video's state. Each engine keeps one
// (Engine::game_state), so two games on one thread, a replay re-run between the frames of the
// one being played, never share them; the game reaches the one of the engine in charge
// through game_state() (platform/Game.h). A new value of the game that must outlive its scene
// belongs here (the game_state test refuses a mutable static in the game).

#include <vector>

#include "platform/Object.h"
#include "platform/Services.h"

namespace sufia {

// How the last score report ended, so that a result board can say when a score was not kept.
enum class ScoreReport { None, Pending, Recorded, Refused };

struct GameState {
    bool reach = false;                      // reach is running (CoinMain::REACHS)
    bool fever = false;                      // fever is running (CoinMain::FEVERS)
    bool fever_event = false;                // the fever event plays, no refill (CoinMain::FEVER_EVENT)
    std::vector<BannerHandle> banners;       // every banner made and not yet destroyed (AdMobBanner)
    ScoreReport report = ScoreReport::None;  // GameCenterManager::lastReport
    // The rewarded video (CmSts): asked for while none was loaded, so shown on load; the one
    // showing has paid out; the menu object that opened the panel.
    bool video_show_on_load = false;
    bool video_rewarded = false;
    Object video_menu;

    friend bool operator==(const GameState&, const GameState&) = default;
};

// The state of the engine in charge; the game aborts with a message when there is none.
GameState& game_state();

// One flag of the engine in charge, read and written like the plain bool it names, so that the
// game keeps writing `CoinMain::FEVERS = true` and reading `if (CoinMain::REACHS)`.
template <bool GameState::*Flag>
struct StateFlag {
    operator bool() const { return game_state().*Flag; }
    const StateFlag& operator=(bool on) const {
        game_state().*Flag = on;
        return *this;
    }
};

}  // namespace sufia
