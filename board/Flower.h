#pragma once
// Flower: the target of the flight icons. Each arrival pops up the lowest free flower showing
// the score it brought; the pop-up's animation frees it again (AnimeMovEnd.Movend). With all
// four showing, an arrival pays without a flower.

#include <array>
#include <cstdint>
#include <vector>

#include "platform/Game.h"

namespace sufia {

class Flower : public Behaviour<Flower> {
public:
    std::vector<Object> FlowerObj;    // = none; set by the scene: pop-ups, elements 1..4
    std::vector<Object> FlowerScore;  // = none; set by the scene: their digit displays, 1..4
    std::array<bool, 5> ObjOn{};      // = all false; busy flag of each pop-up 1..4

    void start() override;
    void StartMov(std::int32_t a);
    void MoveReturn(std::int32_t a);
};

}  // namespace sufia
