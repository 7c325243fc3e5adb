#include "board/SufiaData.h"
#include "field/CoinMain.h"
#include "field/FVevents.h"
#include "field/FieldRules.h"

namespace sufia {

using namespace field_rules;

namespace {
// Triggers go to the relay's controller on the event objects.
void fire(Object relay, const char* trigger) {
    if (auto* fv = relay.get<FVevents>()) fv->fire(trigger);
}
}  // namespace

void CoinMain::ReachStart() {
    BGMChenge(3);
    REACHS = true;
    // The chance-time counter rides on the panel: its activation starts the countdown.
    if (SufiaData* b = board()) b->ChancePanel.set_active(true);
}

void CoinMain::FEVERStart() {
    CoinTopStop = true;
    stageCam.set_active(false);
    EventCam.set_active(true);
    fire(EventObj, "Starts");
    CoinUps = kSpurtBatches;
}

void CoinMain::MoveReturn(i32 a) {
    switch (a) {
    case 1:  // the event scene is over: back to the field, the box opens, the board refills
        stageCam.set_active(true);
        EventCam.set_active(false);
        TakarabakoOp();
        FEVER_EVENT = false;
        if (SufiaData* b = board()) b->hojyuHantei();
        break;
    case 2:  // the box is open: the coin spurt
        start_routine(&CoinMain::CoinUp);
        SUBERIDAI.set_active(true);
        break;
    case 3:  // the box has closed: sweep the surplus coins for a second
        CoinCrearCube.set_active(true);
        start_routine(&CoinMain::ClearTime);
        SUBERIDAI.set_active(false);
        break;
    default: break;
    }
}

void CoinMain::TakarabakoOp() { fire(Takarabako, "Open"); }

Routine CoinMain::CoinUp() {
    spawn(Coins, TakaraPoint1);
    spawn(Coins, TakaraPoint2);
    spawn(Coins, TakaraPoint3);
    co_await wait(kSpurtSeconds);
    --CoinUps;
    if (CoinUps > 0) {
        start_routine(&CoinMain::CoinUp);
        co_return;
    }
    CoinUps = 0;
    co_await wait(kBoxCloseSeconds);
    fire(Takarabako, "Close");
}

Routine CoinMain::ClearTime() {
    co_await wait(kClearSeconds);
    CoinCrearCube.set_active(false);
    fire(EventObj, "Returns");
    CoinTopStop = false;
}

void CoinMain::suberiEventS() {
    suberidai.set_active(true);
    start_routine(&CoinMain::SuberuAfter);
}

Routine CoinMain::SuberuAfter() {
    co_await wait(kSlideSeconds);
    suberidai.set_active(false);
    CoinPay = kSlidePay;  // set, not added: whatever was owed is replaced
}

}  // namespace sufia
