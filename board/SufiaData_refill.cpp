// Refill by gravity and the colour pool: after a clear sequence a colour gone from the board
// may leave the pool (DelSts, soatSeiri), empty cells are filled from above with new spheres
// drawn from the pool (hojyu), and the board is checked again. At a settle the zombie and
// gold requests of the medal field are acted on (SufiaShoriEnd); a long fever resets the pool
// (soatReset).

#include "board/BoardRules.h"
#include "board/Slots.h"
#include "board/SufiaData.h"
#include "board/sufiaColor.h"
#include "field/CoinMain.h"

namespace sufia {

using slots::at;
using namespace board_rules;

void SufiaData::hojyuHantei() {
    // A running clear sequence refills and checks at its own hand-over.
    if (clearing) return;
    for (i32 c = 1; c <= kCells; ++c)
        if (sufiaColor[c] == 0) {
            hojyu();
            return;
        }
    sufiaCheck();
}

void SufiaData::hojyu() {
    bool filled = false;
    for (i32 c = 1; c <= kCells; ++c) {
        if (sufiaColor[c] != 0) continue;
        i32 colour = 0;
        if (c <= 5) {
            colour = colorSoat[draw(1, colorCount + 1)];
        } else {
            if (sufiaColor[c - 5] == 0) continue;
            colour = sufiaColor[c - 5];
            sufiaColor[c - 5] = 0;
            at(sufias, c - 5).set_active(false);
        }
        if (colour == 0) continue;  // an empty pool position fills nothing
        sufiaColor[c] = colour;
        filled = true;
        sufiaNomalSet(c, colour);
        playOn(at(sufiaUp, c), colour);
    }
    // A pass that moved nothing would repeat for ever (a pool with no colour): stop there.
    if (filled) hojyuHantei();
}

void SufiaData::playOn(Object anim, i32 colour) {
    show_texture(anim, at(sufiaImg, colour));
    slots::replay(anim);
}

void SufiaData::DelSts() {
    for (i32 i = 1; i <= colorCount; ++i) {
        const i32 colour = colorSoat[i];
        bool onBoard = false;
        for (i32 c = 1; c <= kCells && !onBoard; ++c) onBoard = sufiaColor[c] == colour;
        if (onBoard) continue;
        if (colour == kZombie) {
            ZONMI_MODE = false;
            ZonbisMark.set_active(false);
            ZonbiMG.set_active(false);
            Zonbis.set_active(false);
        }
        if (ZONMI_MODE) continue;                          // in zombie mode only the zombie colour may leave
        if (colour == kGold && Azukari != 0) Azukari = 0;  // gold ends; the colour it took stays gone
        colorSoat[i] = 0;
        play_once(CLEARSE);
        soatSeiri();
        return;
    }
    hojyuHantei();
}

void SufiaData::soatSeiri() {
    std::array<i32, 10> compact{};
    i32 n = 0;
    for (i32 i = 1; i <= colorCount && i < static_cast<i32>(colorSoat.size()); ++i)
        if (colorSoat[i] != 0) compact[++n] = colorSoat[i];
    colorSoat = compact;
    colorCount = n;

    CoinMain* field = coinMain();
    if (n == kFeverColours && CoinMain::REACHS && !CoinMain::FEVERS) {
        CoinMain::FEVER_EVENT = true;
        FeverStart();
    }
    if (n == kThreeColours && !CoinMain::REACHS && !CoinMain::FEVERS) {
        TreeColors.set_active(true);
        if (field) field->BGMChenge(2);
    }
    // During the field's fever event the board waits; the event's end refills it.
    if (!CoinMain::FEVER_EVENT) hojyuHantei();
}

void SufiaData::soatReset() {
    if (CoinMain* field = coinMain()) field->BGMChenge(1);
    colorSoat = {};
    for (i32 i = 1; i <= kNormalColours; ++i) colorSoat[i] = i;
    colorCount = kNormalColours;
    // Every display of the modes that end here goes with them.
    Gokou.set_active(false);
    FeverMark.set_active(false);
    FeverPanel.set_active(false);
    CoinMain::FEVERS = false;
    CoinMain::REACHS = false;
    ZONMI_MODE = false;
    for (Object o : {ZonbiMG, ZonbisMark, Zonbis}) o.set_active(false);
    tukae.set_active(true);
    for (i32 c = 1; c <= kCells; ++c) sufiaColor[c] = 0;
    ColorP = false;
    GOLDpoint = false;
    Azukari = 0;
    hojyuHantei();
}

void SufiaData::SufiaShoriEnd() {
    if (EndFlag && !CoinMain::FEVERS) return;  // after time-up only a running fever goes on
    if (ZONMI_MODE) {
        if (poolHolds(kZombie)) return;  // requests wait while the zombie colour is in play
        ZonbiMG.set_active(false);
        ZonbisMark.set_active(false);
        Zonbis.set_active(false);
        ZONMI_MODE = false;
    }
    if (GOLDpoint) {
        GOLDpoint = false;
        GOLDColor();
        return;
    }
    if (!ColorP) return;
    ColorP = false;
    ZONMI_MODE = true;
    if (Azukari != 0) {
        // Gold is turned back first: its spheres get the colour it had replaced.
        const i32 gold = colorSoat[1];
        for (i32 c = 1; c <= kCells; ++c)
            if (sufiaColor[c] == gold) sufiaColor[c] = Azukari;
        repaintAll();
        colorSoat[1] = Azukari;
        Azukari = 0;
    }
    ColorPlus();
}

void SufiaData::ColorPlus() {
    if (colorCount >= kNormalColours || CoinMain::REACHS || CoinMain::FEVERS) return;
    ZonbiMG.set_active(true);
    ZonbisMark.set_active(true);
    Zonbis.set_active(true);
    ColorP = false;
    colorSoat[colorCount + 1] = kZombie;
    ++colorCount;
    for (i32 c = 1; c <= kCells; ++c) sufiaColor[c] = 0;
    if (CoinMain* field = coinMain()) field->BGMChenge(colorCount == kThreeColours ? 2 : 1);
    hojyuHantei();
}

void SufiaData::GOLDColor() {
    if (Azukari != 0) return;  // gold already runs: the request is used up
    if (colorSoat[1] == 0) return;
    play_once(GoodSE2);
    Azukari = colorSoat[1];
    for (i32 c = 1; c <= kCells; ++c)
        if (sufiaColor[c] == Azukari) sufiaColor[c] = kGold;
    colorSoat[1] = kGold;
    repaintAll();
    start_routine(&SufiaData::Goldtime);
}

Routine SufiaData::Goldtime() {
    co_await wait(kGoldCheckSeconds);
    checkAfterMove();
}

}  // namespace sufia
