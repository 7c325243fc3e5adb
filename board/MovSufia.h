#pragma once
// MovSufia: one flight icon carrying a clear sequence's score from the board to the flower
// display. Each axis moves at a speed equal to its own distance at launch, so the icon flies
// a straight line and arrives after about one second whatever the distance. On arrival the
// score is owed to the medal field, a flower shows it, and the flight slot is freed.
// Positions are local (the icon and its target share a parent).

#include <cstdint>

#include "platform/Game.h"

namespace sufia {

class MovSufia : public Behaviour<MovSufia> {
public:
    Object CoinMains;                 // = none; set by the scene: carries CoinMain
    Object SufiaMains;                // = none; set by the scene: carries SufiaData
    Object TG;                        // = none; set by the scene: the target, carrying Flower
    std::int32_t IDs = 0;             // = 0; set by the scene: this icon's flight slot 1..4
    std::int32_t score = 0;           // = 0; set at launch: the points paid on arrival
    std::int32_t Colors = 0;          // = 0; set at launch: colour of the launching sphere
    bool Xpos = false, Ypos = false;  // the target lay towards larger x (y) at launch
    float KmX = 0, KmY = 0;           // speed per axis, units per second
    bool XEnd = false, YEnd = false;  // that axis has reached the target
    bool Moves = false;               // the flight runs

    void OnStartMov();
    void update() override;
    void EndSts();
};

}  // namespace sufia
