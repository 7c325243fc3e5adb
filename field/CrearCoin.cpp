/*
 * Destroys coins that enter the trigger volume; other tags pass through.
 */
#include "field/CrearCoin.h"

namespace sufia {

void CrearCoin::on_trigger_enter(Object other) {
    if (other.tag() == "COIN") destroy(other);
}

}  // namespace sufia
