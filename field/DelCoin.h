#pragma once
// DelCoin: a collection volume at an edge of the field. On a front volume (win) a coin adds
// one to the bank and a prize piece pays its prize by the prize-id table below; on a side
// volume pieces are only removed. DelMode decides whether coins are taken at all.
// What each prize id pays is the prize table, field/PrizeRules.h.

#include <cstdint>
#include <vector>

#include "platform/Game.h"

namespace sufia {

class DelCoin : public Behaviour<DelCoin> {
public:
    using i32 = std::int32_t;

    Object MainObjcts;             // = none; set by the scene: carries CoinMain
    Object ScoreDsp;               // = none; set by the scene: digit display of the bank
    Object itemPoint;              // = none; set by the scene: where follow-ups are spawned
    Object sufiaMain;              // = none; set by the scene: the board (SufiaData)
    Object SideObjct;              // = none; set by the scene: carries SideSet
    Object ItemGetDsp;             // = none; set by the scene, optional: the item-won panel
    Object ItemGetImg;             // = none; set by the scene: the picture in that panel
    std::vector<Texture> Itemjpg;  // = none; set by the scene: item pictures, elements 1..3
    bool DelMode = false;          // = false; set by the scene: coins entering are taken
    bool win = false;              // = false; set by the scene: a front volume
    std::vector<Object> items;     // = none; set by the scene: follow-ups, counted from 0
    i32 MedalCount = 0;            // = 0; reset at start, not used otherwise

    void start() override;
    void on_trigger_enter(Object other) override;

private:
    void payPrize(i32 id);
    void followUp(std::size_t element);
    void storedItem();
};

}  // namespace sufia
