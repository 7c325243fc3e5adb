/*
 * Removes coins and prize pieces that enter its trigger volume and, while win is set, pays for
 * them. A coin raises CoinMain's bank by one; a piece's ItemID number selects a prize row, whose
 * start kind decides whether an event, a board flag, a follow-up piece or a stored item results.
 * DelMode gates coins only: pieces are taken either way.
 */
#include "field/DelCoin.h"

#include "board/SufiaData.h"
#include "field/CoinMain.h"
#include "field/FieldRules.h"
#include "field/ItemID.h"
#include "field/PrizeRules.h"
#include "field/SideSet.h"
#include "frontend/FrontRules.h"
#include "frontend/SUJI_APP.h"
#include "frontend/SaveLoad.h"

namespace sufia {

void DelCoin::start() {
    MedalCount = 0;
    if (ItemGetDsp) ItemGetDsp.set_active(false);
}

void DelCoin::on_trigger_enter(Object other) {
    const std::string tag = other.tag();  // a copy: paying may spawn and destroy objects
    if (tag == "COIN") {
        if (!DelMode) return;  // coins pass untouched
        if (win) {
            if (auto* main = MainObjcts.get<CoinMain>()) {
                // Changes the bank without redrawing it, hence the display call that follows;
                // CoinMain's keepBank later notices the new value and saves it.
                main->addCoinScore(1);
                if (auto* dsp = ScoreDsp.get<SUJI_APP>()) dsp->SujiSTS(main->CoinScore);
            }
        }
        destroy(other);
    } else if (tag == "Takara" || tag == "Zonbi") {
        // Without win or an ItemID the piece is still removed, just unpaid.
        if (win)
            if (auto* label = other.get<ItemID>()) payPrize(label->TiemIDs);
        destroy(other);
    }
}

void DelCoin::payPrize(i32 id) {
    using namespace prize_rules;
    const PrizeRow* prize = prize_row(id);
    if (!prize) return;  // an unknown id pays nothing
    auto* main = MainObjcts.get<CoinMain>();
    auto* board = sufiaMain.get<SufiaData>();
    // While either mode runs, reach and zombie prizes do nothing and a follow-up comes from the
    // row's other column.
    const bool reachOrFever = CoinMain::REACHS || CoinMain::FEVERS;
    switch (prize->starts) {
    case Starts::Nothing: break;
    case Starts::FollowUp:
        followUp(static_cast<std::size_t>(prize_rules::id(reachOrFever ? prize->follow_up_in_mode : prize->follow_up)));
        break;
    case Starts::SlideEvent:
        if (main) main->suberiEventS();
        break;
    case Starts::SidePockets:
        if (auto* side = SideObjct.get<SideSet>()) side->OpenStarts(field_rules::kPocketPrizeSeconds);
        break;
    case Starts::StoredItem: storedItem(); break;
    case Starts::ZombieAsk:
        if (!reachOrFever && board) board->ColorP = true;
        break;
    case Starts::ReachStart:
        if (!reachOrFever && main) main->ReachStart();
        break;
    case Starts::GoldAsk:
        if (!board) break;
        if (board->Azukari != 0) {
            // Added to the debt, not dropped here: CoinMain's update starts the payout chain if
            // none is running.
            if (main) main->CoinPay += field_rules::kGoldPrizeCoins;
        } else {
            board->GOLDpoint = true;
        }
        break;
    }
}

void DelCoin::followUp(std::size_t element) {
    // A negative id cast to size_t becomes huge, so it fails this check too and spawns nothing.
    if (element < items.size()) spawn(items[element], itemPoint);
}

void DelCoin::storedItem() {
    const i32 n = front_rules::stored_item_for(draw(1, front_rules::kItemDrawEnd));
    // Once the time stage is over nothing more is won: the piece still draws (the play stream
    // and so a replay run on as before), but no item is stored and none is announced.
    auto* board = sufiaMain.get<SufiaData>();
    if (board && board->timeStage && board->EndFlag) return;
    if (ItemGetDsp) {
        ItemGetDsp.set_active(true);
        // With no picture for n, the old one stays and the item is still stored.
        if (static_cast<std::size_t>(n) < Itemjpg.size()) show_texture(ItemGetImg, Itemjpg[n]);
    }
    SaveLoad::itemPlus(n, 1);
    if (board) board->ItemDsply();
}

}  // namespace sufia
