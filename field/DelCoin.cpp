#include "field/DelCoin.h"

#include "board/SufiaData.h"
#include "field/CoinMain.h"
#include "field/FieldRules.h"
#include "field/ItemID.h"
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
                main->addCoinScore(1);
                if (auto* dsp = ScoreDsp.get<SUJI_APP>()) dsp->SujiSTS(main->CoinScore);
            }
        }
        destroy(other);
    } else if (tag == "Takara" || tag == "Zonbi") {
        if (win)
            if (auto* label = other.get<ItemID>()) payPrize(label->TiemIDs);
        destroy(other);
    }
}

void DelCoin::payPrize(i32 id) {
    auto* main = MainObjcts.get<CoinMain>();
    auto* board = sufiaMain.get<SufiaData>();
    const bool reachOrFever = CoinMain::REACHS || CoinMain::FEVERS;
    switch (id) {
    case 2: followUp(reachOrFever ? 7 : 9); break;
    case 3: followUp(6); break;
    case 4: followUp(5); break;
    case 5:
        if (main) main->suberiEventS();
        break;
    case 6:
        if (auto* side = SideObjct.get<SideSet>()) side->OpenStarts(field_rules::kPocketPrizeSeconds);
        break;
    case 7: storedItem(); break;
    case 8:
        if (!reachOrFever && board) board->ColorP = true;
        break;
    case 9:
        if (!reachOrFever && main) main->ReachStart();
        break;
    case 10:
        if (!board) break;
        if (board->Azukari != 0) {
            if (main) main->CoinPay += field_rules::kGoldPrizeCoins;
        } else {
            board->GOLDpoint = true;
        }
        break;
    default: break;  // 1 is the blank; unknown ids pay nothing
    }
}

void DelCoin::followUp(std::size_t element) {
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
        if (static_cast<std::size_t>(n) < Itemjpg.size()) show_texture(ItemGetImg, Itemjpg[n]);
    }
    SaveLoad::itemPlus(n, 1);
    if (board) board->ItemDsply();
}

}  // namespace sufia
