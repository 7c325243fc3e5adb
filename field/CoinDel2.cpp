/*
 * Destroys each entering object tagged COIN; other tags are ignored.
 */
#include "field/CoinDel2.h"

namespace sufia {

void CoinDel2::on_trigger_enter(Object other) {
    if (other.tag() == "COIN") destroy(other);
}

}  // namespace sufia
