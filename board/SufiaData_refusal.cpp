// The guards of the player's moves, in the order the rules check them. Each move asks its
// guard before it does anything; the stage's refusal notes ask the same query.

#include "board/BoardRules.h"
#include "board/Slots.h"
#include "board/SufiaData.h"
#include "field/CoinMain.h"
#include "field/SideSet.h"
#include "frontend/SaveLoad.h"

namespace sufia {

using namespace board_rules;

// Each guard returns the first reason that holds, so the order of its tests decides what is
// reported when several apply. Swap, slide, rotation and the fever item share busyRefusal; the
// pocket and zombie items do not ask it, so a running chain does not stop them. A slide passes two
// guards, first its press and lock, then its row.
Refusal SufiaData::why_refused(BoardMove move, i32 at) const {
    switch (move) {
    case BoardMove::Swap: return swapRefusal(at);
    case BoardMove::Slide:
        if (const Refusal r = releaseRefusal(); r != Refusal::None) return r;
        return rowRefusal(at);
    case BoardMove::Rotate: return rotateRefusal();
    case BoardMove::ZombieItem: return zombieItemRefusal();
    case BoardMove::PocketItem: return pocketItemRefusal();
    case BoardMove::FeverItem: return feverItemRefusal();
    }
    return Refusal::None;
}

Refusal SufiaData::busyRefusal() const {
    if (!ScriptOnline) return Refusal::None;
    // A clock still at its full kTimeStageSeconds means Countdown; one second less and the same
    // flag reads as Busy.
    return timeStage && timeSts >= kTimeStageSeconds ? Refusal::Countdown : Refusal::Busy;
}

Refusal SufiaData::swapRefusal(i32 cell) const {
    if (!slots::isCell(cell)) return Refusal::NotOnBoard;
    if (EndFlag) return Refusal::TimeUp;
    if (const Refusal r = busyRefusal(); r != Refusal::None) return r;
    if (choisNum2 != 0) return Refusal::SwapUnderWay;
    const CoinMain* field = coinMain();
    if (!field) return Refusal::NoField;
    // Tested on the first tap as well as the second, and before SameCell: tapping the chosen cell
    // again with too few coins gives NotEnoughCoins.
    if (field->CoinScore < kSwapCost) return Refusal::NotEnoughCoins;
    if (choisNum1 != 0 && choisNum1 == cell) return Refusal::SameCell;
    return Refusal::None;
}

Refusal SufiaData::releaseRefusal() const {
    // Zero or a negative x counts as no recorded press.
    if (botX <= 0) return Refusal::NoPress;
    if (botLock) return Refusal::Locked;
    return Refusal::None;
}

Refusal SufiaData::rowRefusal(i32 row) const {
    if (const Refusal r = busyRefusal(); r != Refusal::None) return r;
    // Comes after the busy test, so row 9 during a chain is reported as Busy.
    if (row < 1 || row > kSide) return Refusal::NotOnBoard;
    return Refusal::None;
}

Refusal SufiaData::rotateRefusal() const {
    if (const Refusal r = busyRefusal(); r != Refusal::None) return r;
    if (botLock) return Refusal::Locked;
    return Refusal::None;
}

Refusal SufiaData::feverItemRefusal() const {
    if (timeStage) return Refusal::TimeStage;
    if (CoinMain::FEVERS) return Refusal::FeverOn;
    if (ZONMI_MODE) return Refusal::ZombieMode;
    // FeverStart clears ColorP, so taking the item now would lose the waiting zombie request.
    if (ColorP) return Refusal::ZombiesComing;
    if (const Refusal r = busyRefusal(); r != Refusal::None) return r;
    // forcedFever relies on this when it removes the pool's third element.
    if (colorCount != kThreeColours) return Refusal::NotThreeColours;
    if (EndFlag) return Refusal::TimeUp;
    if (SaveLoad::itemsLoad(kFeverItem) < 1) return Refusal::NoItems;
    return Refusal::None;
}

Refusal SufiaData::pocketItemRefusal() const {
    if (EndFlag) return Refusal::TimeUp;
    if (SaveLoad::itemsLoad(kPocketItem) < 1) return Refusal::NoItems;
    const auto* pockets = SideObjct.get<SideSet>();
    if (!pockets) return Refusal::NoPockets;
    // The limit itself is already refused; only a smaller value lets the item through.
    if (pockets->times >= kPocketItemRefusedFrom) return Refusal::PocketsLongEnough;
    return Refusal::None;
}

Refusal SufiaData::zombieItemRefusal() const {
    if (EndFlag) return Refusal::TimeUp;
    if (SaveLoad::itemsLoad(kZombieItem) < 1) return Refusal::NoItems;
    // Looks for the same tag that ZonbiDelete destroys, so no item is spent on an empty field.
    if (find_all_with_tag("Zonbi").empty()) return Refusal::NoZombiePieces;
    if (ZonbiDels.active_self()) return Refusal::RemovalPlaying;
    return Refusal::None;
}

}  // namespace sufia
