#pragma once
// The game's class-level values (the field's three flags, the banner list, how the last score
// report ended) as one value, so that a second game on the same thread (a replay re-run in the
// background, between the frames of the one being played) keeps its own: each side swaps its
// copy in for its slice and the other's back afterwards. The menus' video state is not here:
// only menus touch it, and a re-run plays a time stage alone.

#include <vector>

#include "frontend/GameCenterManager.h"
#include "platform/Services.h"

namespace sufia {

class Engine;

struct GameGlobals {
    bool reach = false, fever = false, fever_event = false;
    std::vector<BannerHandle> banners;
    GameCenterManager::Report report = GameCenterManager::Report::None;

    static GameGlobals now();  // the values as they are
    void install() const;      // makes these the values
};

// While alive, `mine` (and `engine` as the current engine) are in place; the values and
// engine found are put back at its end, and `mine` keeps what the slice left.
class GlobalsSwap {
public:
    GlobalsSwap(GameGlobals& mine, Engine* engine);
    ~GlobalsSwap();
    GlobalsSwap(const GlobalsSwap&) = delete;
    GlobalsSwap& operator=(const GlobalsSwap&) = delete;

private:
    GameGlobals& mine_;
    GameGlobals outer_;
    Engine* outer_engine_;
};

}  // namespace sufia
