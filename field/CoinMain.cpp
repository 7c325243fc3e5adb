#include "field/CoinMain.h"

#include <algorithm>

#include "board/SufiaData.h"
#include "field/FieldRules.h"
#include "frontend/SUJI_APP.h"
#include "frontend/SaveLoad.h"

namespace sufia {

using namespace field_rules;

SufiaData* CoinMain::board() const { return SfiaMain.get<SufiaData>(); }

void CoinMain::start() {
    SUBERIDAI.set_active(false);
    BGMChenge(1);
    CoinCrearCube.set_active(false);
    // A new play never inherits a reach, fever or fever event from an earlier one.
    FEVER_EVENT = false;
    CoinTopStop = false;
    CoinUps = 0;
    FEVERS = false;
    REACHS = false;
    // The medal stage pays what its field still owed when it was last saved (the time stage,
    // and so every time-stage replay, starts with nothing owed).
    CoinPay = TimeModes ? 0 : SaveLoad::OwedLoad();
    CoinScore = TimeModes ? kTimeStageBank : SaveLoad::CoinLoad();
    savedBank_ = CoinScore;
    savedOwed_ = CoinPay;
    paidSinceField_ = fieldOwed_ = 0;
    savedAt_ = now_micros();
    showBank();
    payMode = false;
    suberidai.set_active(false);
    stageCam.set_active(true);
    EventCam.set_active(false);
}

void CoinMain::showBank() const {
    if (auto* dsp = CoinDsp.get<SUJI_APP>()) dsp->SujiSTS(CoinScore);
}

void CoinMain::CoinUse(i32 a) {
    const std::int64_t left = static_cast<std::int64_t>(CoinScore) - a;
    CoinScore = static_cast<i32>(std::clamp<std::int64_t>(left, 0, kMaxBank));
    showBank();
}

void CoinMain::BGMChenge(i32 a) {
    for (i32 i = 1; i <= 4; ++i)
        if (static_cast<std::size_t>(i) < BGM.size()) BGM[i].set_active(false);
    if (a >= 1 && a <= 4 && static_cast<std::size_t>(a) < BGM.size()) BGM[a].set_active(true);
}

void CoinMain::update() {
    reopenPockets();
    keepBank();
    tryLaidField();
    keepField();
    if (!payMode && CoinPay > 0) {
        payMode = true;
        start_routine(&CoinMain::SCORE_AFTER);
    }
}

Routine CoinMain::SCORE_AFTER() {
    co_await wait(kPayoutSeconds);
    // Five or more owed: a batch of three (two markers while the top one is out of use, still
    // counted as three). Fewer: one at a time.
    if (CoinPay >= kPayoutBatchFrom) {
        if (!CoinTopStop) spawn(Coins, BronPoint);
        spawn(Coins, BronPoint1);
        spawn(Coins, BronPoint2);
        CoinPay -= kPayoutBatch;
        paidSinceField_ = addBounded(paidSinceField_, kPayoutBatch);
    } else if (CoinPay >= 1) {
        spawn(Coins, CoinTopStop ? BronPoint1 : BronPoint);
        CoinPay -= 1;
        paidSinceField_ = addBounded(paidSinceField_, 1);
    }
    play_once(SE1);
    if (CoinPay < 1) {
        CoinPay = 0;
        payMode = false;
        co_return;
    }
    payMode = true;
    start_routine(&CoinMain::SCORE_AFTER);
}

CoinMain::i32 CoinMain::addBounded(i32 a, std::int64_t b) {
    return static_cast<i32>(std::clamp<std::int64_t>(static_cast<std::int64_t>(a) + b, 0, kMaxBank));
}

void CoinMain::addCoinScore(i32 n) { CoinScore = addBounded(CoinScore, n); }

}  // namespace sufia
