// Fever and reach as the board sees them, the zombie removal, and the three item buttons.
// A refused button changes nothing at all.

#include "board/BoardRules.h"
#include "board/Slots.h"
#include "board/SufiaData.h"
#include "field/CoinMain.h"
#include "field/SideSet.h"
#include "frontend/SaveLoad.h"

namespace sufia {

using slots::at;
using namespace board_rules;

// Reached from forcedFever and from soatSeiri. FeverCount restarts at 0 because sufiaCheck adds
// each further chain step of the fever to it and ends the fever at a settle once it reaches
// kFeverSteps.
void SufiaData::FeverStart() {
    ColorP = false;
    FeverCount = 0;
    CoinMain::FEVERS = true;
    tukae.set_active(false);
    Gokou.set_active(true);
    TreeColors.set_active(false);
    ChanceTimes.set_active(false);
    ChancePanel.set_active(false);
    FeverPanel.set_active(true);
    FeverMark.set_active(true);
    CoinMain* field = coinMain();
    if (field) field->BGMChenge(4);
    CoinMain::FEVER_EVENT = true;
    if (field) field->FEVERStart();
}

// Ends both modes but leaves the colour pool alone; the music follows the pool's size, track 2 at
// three colours and track 1 otherwise.
void SufiaData::PankFv() {
    CoinMain::FEVERS = false;
    CoinMain::REACHS = false;
    if (CoinMain* field = coinMain()) field->BGMChenge(colorCount == kThreeColours ? 2 : 1);
}

void SufiaData::forcedFever() {
    if (why_refused(BoardMove::FeverItem) != Refusal::None) return;
    SaveLoad::itemsUse(kFeverItem);
    ItemDsply();
    // The colour in the third pool position is given up. It is read first because the loop
    // compares cells with it and the position is emptied afterwards.
    const i32 leaving = colorSoat[kThreeColours];
    for (i32 c = 1; c <= kCells; ++c)
        if (sufiaColor[c] == leaving) {
            sufiaColor[c] = 0;
            at(sufias, c).set_active(false);
        }
    colorSoat[kThreeColours] = 0;
    repaintAll();
    colorCount = kFeverColours;
    // The holes stay until the field's fever event reports its first end and refills them.
    CoinMain::FEVER_EVENT = true;
    CoinMain::REACHS = true;
    FeverStart();
}

void SufiaData::forcedSideSet() {
    if (why_refused(BoardMove::PocketItem) != Refusal::None) return;
    SaveLoad::itemsUse(kPocketItem);
    ItemDsply();
    if (auto* pockets = SideObjct.get<SideSet>()) pockets->OpenStarts(kPocketItemSeconds);
}

// Spends the item and shows ZonbiDels; the pieces themselves go in ZonbiDelete, which is not
// called from here.
void SufiaData::ZonbiDelBot() {
    if (why_refused(BoardMove::ZombieItem) != Refusal::None) return;
    SaveLoad::itemsUse(kZombieItem);
    ItemDsply();
    ZonbiDels.set_active(true);
}

void SufiaData::ZonbiDelete() {
    // Withdraws a zombie request still waiting, which SufiaShoriEnd would otherwise act on at a
    // later settle.
    ColorP = false;
    for (Object piece : find_all_with_tag("Zonbi")) {
        // The effect is spawned with the piece as its place, so this must come before the destroy.
        if (DelEfect) spawn(DelEfect, piece);
        destroy(piece);
    }
}

}  // namespace sufia
