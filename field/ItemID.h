#pragma once
// ItemID: the label on every prize piece saying which prize it pays when it goes over the
// front edge (the prize-id table is in DelCoin).

#include <cstdint>

#include "platform/Game.h"

namespace sufia {

class ItemID : public Behaviour<ItemID> {
public:
    std::int32_t TiemIDs = 0;  // = 0; set by the scene on each prize template: 1..10
};

}  // namespace sufia
