// The warp swap: two taps choose two cells, both spheres warp out, and they warp back in
// exchanged. It costs kSwapCost coins, charged at the second tap; the colours exchanged are the ones
// the cells held when they were chosen.

#include "board/BoardRules.h"
#include "board/Slots.h"
#include "board/SufiaData.h"
#include "board/sufiaColor.h"
#include "field/CoinMain.h"

namespace sufia {

using slots::at;
using namespace board_rules;

void SufiaData::SfiaChoisBot(i32 a) {
    const Refusal why = why_refused(BoardMove::Swap, a);
    // A tap off the board, after time-up or on a busy board leaves no trace; any other tap
    // clears warpLock, refused or not.
    if (why == Refusal::NotOnBoard || why == Refusal::TimeUp || why == Refusal::Busy || why == Refusal::Countdown)
        return;
    warpLock = false;
    if (why != Refusal::None) return;
    CoinMain* field = coinMain();
    const bool second = choisNum1 != 0;
    SetIn(a);
    if (second) {
        choisNum2 = a;
        choiColors2 = sufiaColor[a];
        field->CoinUse(kSwapCost);
    } else {
        choisNum1 = a;
        choiColors1 = sufiaColor[a];
    }
}

void SufiaData::SetIn(i32 a) {
    if (!slots::isCell(a)) return;
    play_once(SE2);
    at(sufias, a).set_active(false);
    playOn(at(sufiaWarpOut, a), sufiaColor[a]);
}

void SufiaData::warpOutEnd() {
    if (choisNum2 == 0) return;  // the first cell's warp-out: it waits, hidden, for the second
    play_once(SE3);
    // The first cell's faint image (its warp-out's last frame) gives way to the warp-in.
    at(sufiaWarpOut, choisNum1).set_active(false);
    show_texture(at(sufiaWarpint, choisNum1), at(sufiaImg, choiColors2));
    show_texture(at(sufiaWarpint, choisNum2), at(sufiaImg, choiColors1));
    slots::replay(at(sufiaWarpint, choisNum1));
    slots::replay(at(sufiaWarpint, choisNum2));
    sufiaColor[choisNum1] = choiColors2;
    sufiaColor[choisNum2] = choiColors1;
}

void SufiaData::warpInEnd() {
    if (warpLock) return;  // the exchange's other warp-in has already finished it
    warpLock = true;
    if (!slots::isCell(choisNum1) || !slots::isCell(choisNum2)) return;
    const Object first = at(sufias, choisNum1);
    const Object second = at(sufias, choisNum2);
    show_texture(first, at(sufiaImg, sufiaColor[choisNum1]));
    show_texture(second, at(sufiaImg, sufiaColor[choisNum2]));
    if (auto* shown = first.get<::sufia::sufiaColor>()) shown->paint(sufiaColor[choisNum1]);
    if (auto* shown = second.get<::sufia::sufiaColor>()) shown->paint(sufiaColor[choisNum2]);
    first.set_active(true);
    second.set_active(true);
    checkAfterMove();
    choisNum1 = 0;
    choisNum2 = 0;
}

}  // namespace sufia
