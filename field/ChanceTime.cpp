/*
 * A chain of one-second routine runs, each starting its successor, lowers TImes and redraws it;
 * the last one ends reach.
 */
#include "field/ChanceTime.h"

#include "board/SufiaData.h"
#include "field/CoinMain.h"
#include "frontend/SUJI_APP.h"

namespace sufia {

void ChanceTime::show() const {
    if (auto* dsp = object().get<SUJI_APP>()) dsp->SujiSTS(TImes);
}

void ChanceTime::on_activate() {
    stops = false;
    TImes = field_rules::kChanceSeconds;
    start_routine(&ChanceTime::SCORE_AFTER);
    show();
}

Routine ChanceTime::SCORE_AFTER() {
    co_await wait(1.0);
    --TImes;
    show();
    play_once(SE1);
    if (TImes <= 0) {
        TImes = 0;
        CoinMain::REACHS = false;
        if (auto* board = sufiaMain.get<SufiaData>()) board->PankFv();
        object().set_active(false);
        co_return;
    }
    // Tested after the zero check, so stops set during the last second still lets reach end.
    if (!stops) start_routine(&ChanceTime::SCORE_AFTER);
}

}  // namespace sufia
