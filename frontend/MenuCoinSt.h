#pragma once
// MenuCoinSt: the menu's decorative coin rain, two coins every 0.1 s for as long as the menu
// runs. It never removes a coin: the coin template carries its own removal.

#include "platform/Game.h"

namespace sufia {

class MenuCoinSt : public Behaviour<MenuCoinSt> {
public:
    Object Bornpoint;   // = none; first spawn marker, set by the scene
    Object Bornpoint2;  // = none; second spawn marker, set by the scene
    Object CoinPrefab;  // = none; template of a decorative coin, set by the scene

    void start() override;
    Routine CountDouns();
};

}  // namespace sufia
