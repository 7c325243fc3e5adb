// The free moves: a horizontal drag on a row strip slides that row one cell (the sphere that
// leaves one end comes in at the other), and the rotation button turns the eight cells around
// the centre one step clockwise. Each move checks the board half a second later; a half-second
// lock follows every accepted drag and rotation.

#include "board/BoardRules.h"
#include "board/Slots.h"
#include "board/SufiaData.h"

namespace sufia {

using slots::at;
using namespace board_rules;

void SufiaData::Idobot1Dowm(i32 /*ID*/) {
    if (!botLock) botX = pointer().position.x;
}

void SufiaData::Idobot1Up(i32 ID) {
    // A release without its press or within the lock is not taken; any other takes the lock,
    // even when the row then cannot move (Lido and Rido ask the rest of the guard).
    if (releaseRefusal() != Refusal::None) return;
    botLock = true;
    start_routine(&SufiaData::BotLocks);
    // No minimum distance: anything not to the left, a plain tap included, slides right.
    if (pointer().position.x < botX) Lido(ID);
    else Rido(ID);
}

void SufiaData::Idobot1Exit(i32 /*ID*/) {}

void SufiaData::Lido(i32 retu) {
    if (rowRefusal(retu) != Refusal::None) return;
    const i32 first = kSide * retu - (kSide - 1);
    const i32 last = kSide * retu;
    const i32 wrapped = sufiaColor[first];
    for (i32 i = first; i <= last; ++i) {
        const i32 colour = i == last ? wrapped : sufiaColor[sideR(i)];
        sufiaColor[i] = colour;
        playOn(at(sufiaR, i), colour);
        at(sufias, i).set_active(false);
    }
    start_routine(&SufiaData::idoafter);
}

void SufiaData::Rido(i32 retu) {
    if (rowRefusal(retu) != Refusal::None) return;
    const i32 first = kSide * retu - (kSide - 1);
    const i32 last = kSide * retu;
    const i32 wrapped = sufiaColor[last];
    for (i32 i = last; i >= first; --i) {
        const i32 colour = i == first ? wrapped : sufiaColor[sideL(i)];
        sufiaColor[i] = colour;
        playOn(at(sufiaL, i), colour);
        at(sufias, i).set_active(false);
    }
    start_routine(&SufiaData::idoafter);
}

void SufiaData::kaitenSufia() {
    if (why_refused(BoardMove::Rotate) != Refusal::None) return;
    botLock = true;
    for (i32 k = 1; k <= 8; ++k) IdouPai[k] = kRing[static_cast<std::size_t>(k - 1)];
    const i32 wrapped = sufiaColor[IdouPai[1]];
    for (i32 k = 1; k <= 8; ++k) {
        const i32 p = IdouPai[k];
        const i32 colour = k == 8 ? wrapped : sufiaColor[IdouPai[k + 1]];
        sufiaColor[p] = colour;
        // Each sphere arrives from the side it came from.
        const std::vector<Object>& from = k == 1 || k == 8 ? sufiaDw : k <= 3 ? sufiaR : k <= 5 ? sufiaUp : sufiaL;
        playOn(at(from, p), colour);
        at(sufias, p).set_active(false);
    }
    start_routine(&SufiaData::BotLocks);
    start_routine(&SufiaData::idoafter);
}

Routine SufiaData::BotLocks() {
    co_await wait(kMoveLockSeconds);
    botLock = false;
}

Routine SufiaData::idoafter() {
    co_await wait(kMoveCheckSeconds);
    checkAfterMove();
}

}  // namespace sufia
