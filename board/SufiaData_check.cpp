// Match detection: every run of three to five equal colours in a row or a column is marked,
// the marks become the clear list in ascending cell order, and the check either launches the
// clear sequence (starting or continuing a chain) or lets the board settle.

#include "board/BoardRules.h"
#include "board/SufiaData.h"
#include "field/CoinMain.h"

namespace sufia {

using namespace board_rules;

void SufiaData::sufiaCheck() {
    // One clear sequence at a time: its hand-over refills and checks the board again itself.
    if (clearing) return;
    for (i32 c = 1; c <= kCells; ++c) {
        Hitpara[c] = 0;
        Delpara[c] = 0;
    }
    for (i32 c = 1; c <= kCells; ++c) {
        HITPOS_Y(c, 1);
        HITPOS_Y(c, 2);
    }
    if (hitcheck() >= 1) {
        if (ScriptOnline) {
            if (CoinMain::FEVERS) ++FeverCount;
        } else {
            ScriptOnline = true;
            rensaScore = 0;
        }
        CountNow = 1;
        clearing = true;
        start_routine(&SufiaData::DelStart);
        return;
    }
    // The settle.
    batColor = false;
    ScriptOnline = false;
    SufiaShoriEnd();
    if (CoinMain::FEVERS && FeverCount >= kFeverSteps) {
        CoinMain::FEVERS = false;
        FeverCount = 0;
        soatReset();
    }
}

void SufiaData::checkAfterMove() {
    if (ScriptOnline) return;
    sufiaCheck();
}

void SufiaData::HITPOS_Y(i32 a, i32 g) {
    for (i32 k = 1; k <= kLineMax; ++k) s[k] = 0;
    s[1] = a;
    i32 cur = a;
    for (i32 k = 2; k <= kLineMax; ++k) {
        const i32 next = g == 1 ? kakuninDW(cur) : g == 2 ? kakuniSIDE(cur) : 0;
        if (next == 0) break;  // the line has left the board; the rest stays 0
        s[k] = next;
        cur = next;
    }
    i32 cells = 0;
    for (i32 k = 1; k <= kLineMax; ++k) cells += s[k] != 0;
    if (cells < 2) return;
    // Positions off the board read element 0, which is always 0 and never a colour.
    const i32 c = sufiaColor[s[1]];
    if (c == 0) return;
    auto same = [&](i32 upTo) {
        for (i32 k = 2; k <= upTo; ++k)
            if (sufiaColor[s[k]] != c) return false;
        return true;
    };
    for (i32 len = kLineMin; len <= kLineMax; ++len)
        if (same(len))
            for (i32 k = 1; k <= len; ++k) Hitpara[s[k]] = 1;
}

SufiaData::i32 SufiaData::hitcheck() {
    DelCount = 0;
    for (i32 c = 1; c <= kCells; ++c)
        if (Hitpara[c] != 0) Delpara[++DelCount] = c;
    return DelCount;
}

}  // namespace sufia
