#include "field/TakarabakoBn.h"

namespace sufia {

void TakarabakoBn::takarabakoDt(Object p) {
    point1 = p;
    takara_kara.set_active(true);
    takara_buturi.set_active(false);
    start_routine(&TakarabakoBn::timmers);
}

Routine TakarabakoBn::timmers() {
    co_await wait(1.5);
    spawn(hanabi, point1);
    takara_kara.set_active(false);
    takara_buturi.set_active(true);
    hanabi.set_active(true);
    co_await wait(0.5);
    // A chois outside the list releases nothing rather than reading past its end.
    if (chois >= 0 && static_cast<std::size_t>(chois) < takara.size()) spawn(takara[chois], point1);
    co_await wait(1.2);
    takara_buturi.set_active(false);
    co_await wait(1.0);
    destroy(object());
}

}  // namespace sufia
