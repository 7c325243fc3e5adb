#pragma once
// CrearCoin: the clearing volume of the fever event. CoinMain switches its object on for one
// second after the treasure box closes; every coin inside or entering it meanwhile is removed.

#include "platform/Game.h"

namespace sufia {

class CrearCoin : public Behaviour<CrearCoin> {
public:
    void on_trigger_enter(Object other) override;
};

}  // namespace sufia
