// Set-up of the board, painting cells and item counts, and the neighbour helpers.

#include "board/SufiaData.h"

#include "board/BoardRules.h"
#include "board/Slots.h"
#include "board/sufiaColor.h"
#include "field/CoinMain.h"
#include "frontend/SUJI_APP.h"
#include "frontend/SaveLoad.h"

namespace sufia {

using slots::at;
using namespace board_rules;

CoinMain* SufiaData::coinMain() const { return MainObj.get<CoinMain>(); }

void SufiaData::start() {
    ZONMI_MODE = false;
    EndFlag = false;
    batColor = false;
    GoodColor = false;
    ColorP = false;
    GOLDpoint = false;
    TimesScore = 0;
    Azukari = 0;
    FeverCount = 0;
    scoreReported = false;
    clearing = false;

    for (Object o : {TimeUpboad, TimeUpset, timeUpscore, LoadingUi, ExitBotwindow1, TimerDspSub, Gokou, ZonbiDels})
        o.set_active(false);
    tukae.set_active(true);
    for (Object o : {ZonbiMG, ZonbisMark, Zonbis, TreeColors, ChanceTimes, FeverPanel, FeverMark}) o.set_active(false);

    // Element 0 stays 0 and is no pool entry; elements 1..5 receive colours 1..5. This must
    // precede shokiColor, which draws from the pool.
    colorSoat = {};
    for (i32 i = 1; i <= kNormalColours; ++i) colorSoat[i] = i;
    colorCount = kNormalColours;

    warpLock = false;
    rensaScore = 0;
    rensaUp = 1;
    for (i32 c = 1; c <= kCells; ++c) at(smoalSboad, c).set_active(false);

    botLock = false;
    ScriptOnline = false;
    DelCount = 0;
    CountNow = 0;
    choisNum1 = 0;
    choisNum2 = 0;

    shokiColor();
    ItemDsply();

    // The normal stage checks at once and returns; the time stage goes on to the countdown without
    // a check here.
    if (!timeStage) {
        // Lines the random fill happened to form are cleared and paid like any chain.
        sufiaCheck();
        return;
    }
    TimerDspSub.set_active(true);
    // Set before the routine is started, so moves are already refused when the countdown begins.
    ScriptOnline = true;  // no moves during the countdown
    timeSts = kTimeStageSeconds;
    start_routine(&SufiaData::CountDouns);
    showDigits(TimerDsp, timeSts);
}

void SufiaData::shokiColor() {
    for (i32 c = 1; c <= kCells; ++c) {
        sufiaColor[c] = colorSoat[draw(1, colorCount + 1)];
        sufiaNomalSet(c, sufiaColor[c]);
    }
}

// Changes only what the sphere shows: its texture and the colour held by its own component. The
// board's sufiaColor array is not written, so callers store the colour there themselves, as
// shokiColor does. A number outside 1..25 is ignored.
void SufiaData::sufiaNomalSet(i32 a, i32 Setcolor) {
    if (!slots::isCell(a)) return;
    const Object sphere = at(sufias, a);
    show_texture(sphere, at(sufiaImg, Setcolor));
    // The type needs its full qualification because the member array sufiaColor hides it inside
    // this class.
    if (auto* shown = sphere.get<::sufia::sufiaColor>()) shown->paint(Setcolor);
}

void SufiaData::repaintAll() {
    for (i32 c = 1; c <= kCells; ++c) sufiaNomalSet(c, sufiaColor[c]);
}

void SufiaData::showDigits(Object display, i32 n) const {
    if (auto* digits = display.get<SUJI_APP>()) digits->SujiSTS(n);
}

void SufiaData::ItemDsply() {
    showDigits(itemDsp1, SaveLoad::itemsLoad(1));
    showDigits(itemDsp2, SaveLoad::itemsLoad(2));
    showDigits(itemDsp3, SaveLoad::itemsLoad(3));
}

// Despite its name, this switches the cell's sphere back on.
void SufiaData::ActivOffSufia(i32 a) {
    if (slots::isCell(a)) at(sufias, a).set_active(true);
}

bool SufiaData::poolHolds(i32 colour) const {
    // The size test keeps the scan inside the array whatever colorCount holds.
    for (i32 i = 1; i <= colorCount && i < static_cast<i32>(colorSoat.size()); ++i)
        if (colorSoat[i] == colour) return true;
    return false;
}

// --- neighbours: cell -> cell, 0 = none ---------------------------------------------------------

SufiaData::i32 SufiaData::kakuninDW(i32 i) { return !slots::isCell(i) || i + kSide > kCells ? 0 : i + kSide; }
// The cell above: 6 gives 1, while 5 would give 0, which already means none.
SufiaData::i32 SufiaData::kakuninUP(i32 i) { return !slots::isCell(i) || i - kSide < 1 ? 0 : i - kSide; }
// The right neighbour without wrapping: 9 gives 10, but 10 ends its row and gives 0.
SufiaData::i32 SufiaData::kakuniSIDE(i32 i) { return !slots::isCell(i) || i % kSide == 0 ? 0 : i + 1; }
// Unlike kakuniSIDE, this wraps within the row: 10 gives 6. Only an invalid cell gives 0.
SufiaData::i32 SufiaData::sideR(i32 i) {
    if (!slots::isCell(i)) return 0;
    return i % kSide == 0 ? i - (kSide - 1) : i + 1;
}
// The mirror of sideR: a row's first cell has remainder 1, so 6 wraps to 10, while 7 gives 6.
SufiaData::i32 SufiaData::sideL(i32 i) {
    if (!slots::isCell(i)) return 0;
    return i % kSide == 1 ? i + (kSide - 1) : i - 1;
}

}  // namespace sufia
