// The clear sequence: the listed spheres burst one every 0.1 s in ascending cell order, each
// adding its points to the chain score; after the last one the whole score flies to the
// medal field from the last cleared cell, a firework plays there and a prize may drop; 0.3 s
// later the pool step and refill take over.

#include <algorithm>

#include "board/BoardRules.h"
#include "board/BoomScript.h"
#include "board/MovSufia.h"
#include "board/Slots.h"
#include "board/SufiaData.h"
#include "field/CoinMain.h"
#include "field/PrizeRules.h"

namespace sufia {

using slots::at;
using namespace board_rules;

Routine SufiaData::DelStart() {
    const i32 cell = CountNow >= 1 && CountNow <= DelCount ? Delpara[CountNow] : 0;
    if (!slots::isCell(cell)) {  // an empty list: nothing to clear, hand straight over
        clearing = false;
        hojyuHantei();
        co_return;
    }
    const Object boom = at(sufiaBoom, cell);
    slots::replay(boom);  // the burst copies the sphere's own colour as it starts
    at(sufias, cell).set_active(false);
    const i32 colour = sufiaColor[cell];
    play_once(colour == kGold ? GoodSE1 : colour == kZombie ? BatSE1 : SE0);
    sufiaColor[cell] = 0;
    scoreUp1(cell, colour);
    if (auto* burst = boom.get<BoomScript>()) burst->Ids = cell;

    if (CountNow < DelCount) {
        co_await wait(kBurstSeconds);
        ++CountNow;
        start_routine(&SufiaData::DelStart);
        co_return;
    }

    if (batColor) play_once(BatSE2);
    else if (GoodColor) play_once(GoodSE2);
    jampRady(cell, colour);
    co_await wait(kHandOverSeconds);
    clearing = false;
    const bool reachOrFever = CoinMain::FEVERS || CoinMain::REACHS;
    // With three colours and no reach or fever the pool cannot shrink: refill at once.
    if (colorCount < kThreeColours || (colorCount == kThreeColours && !reachOrFever)) hojyuHantei();
    else DelSts();
}

void SufiaData::scoreUp1(i32 /*a*/, i32 colors) {
    if (colors == kGold) GoodColor = true;
    if (colors == kZombie) batColor = true;
    if (CoinMain::FEVERS) rensaUp = kPoints;
    else if (ZONMI_MODE) rensaUp = 0;
    else if (colors == kGold) rensaUp = kGoldPoints;
    else if (colors == kZombie) rensaUp = 0;
    else rensaUp = kPoints;
    rensaScore = std::min(rensaScore + rensaUp, kChainScoreMax);
}

void SufiaData::jampRady(i32 SufiaNun, i32 SufiaColor) {
    play_once(SE1);
    i32 slot = 0;
    for (i32 k = 1; k <= slots::kFlights; ++k)
        if (!sufiaMoves[k]) {
            slot = k;
            break;
        }
    if (slot == 0) return;  // every icon in the air: the score is carried to the next sequence
    sufiaMoves[slot] = true;

    const Vec3 from = at(sufiaPoint, SufiaNun).position();
    for (i32 k = 1; k <= slots::kFireworks; ++k) {
        const Object firework = at(hanabi, k);
        if (!firework || firework.active_self()) continue;
        firework.set_position(from);
        firework.set_active(true);
        break;
    }

    const Object icon = at(sufiaMov, slot);
    icon.set_active(true);
    if (auto* flight = icon.get<MovSufia>()) {
        flight->score = rensaScore;
        flight->Colors = SufiaColor;
        icon.set_position(from);
        flight->OnStartMov();
    }

    if (rensaScore >= kPrizeScore) {
        const int r = draw(1, (CoinMain::FEVERS ? kFeverPrizeOdds : kPrizeOdds) + 1);
        if (r == 1) itemBorm();
    }
    rensaScore = 0;
}

// The prize table's drop steps, one fresh draw each (field/PrizeRules.h).
void SufiaData::itemBorm() {
    using namespace prize_rules;
    const bool calm = !(CoinMain::FEVERS || CoinMain::REACHS || ZONMI_MODE);
    for (i32 step = 1; step <= static_cast<i32>(kDropSteps.size()); ++step) {
        const DropStep& d = kDropSteps[static_cast<std::size_t>(step - 1)];
        if (d.calm_only && !calm) return;
        if (draw(1, d.odds + 1) != 1) continue;
        const i32 picks = drop_picks(step);
        const PrizeRow* prize = picks > 1 ? dropped_by(step, draw(1, picks + 1)) : dropped_by(step, 1);
        if (!prize || (d.confirm != 0 && draw(1, d.confirm + 1) != 1)) return;
        const Object templ = at(items, id(prize->id));
        if (templ) spawn(templ, itemPoint);
        return;
    }
}

void SufiaData::ReturnBoon(i32 /*ID*/) {}

}  // namespace sufia
