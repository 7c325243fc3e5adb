#pragma once
// CoinDel2: a plain coin remover (a volume at the field's edges that takes coins uncounted).

#include "platform/Game.h"

namespace sufia {

class CoinDel2 : public Behaviour<CoinDel2> {
public:
    void on_trigger_enter(Object other) override;
};

}  // namespace sufia
