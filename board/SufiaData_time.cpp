// The time stage's countdown (3-2-1) and its clock (kTimeStageSeconds), the time-up result and its report,
// and leaving a stage for the menu.

#include <algorithm>

#include "board/BoardRules.h"
#include "board/Slots.h"
#include "board/SufiaData.h"
#include "field/CoinMain.h"
#include "frontend/AdMobBanner.h"
#include "frontend/GameCenterManager.h"
#include "frontend/SaveLoad.h"

namespace sufia {

using slots::at;
using namespace board_rules;

Routine SufiaData::CountDouns() {
    for (i32 n = kCountdownFrom; n >= 1; --n) {
        CounterImg.set_active(true);
        show_texture(CounterImg, at(CounterTx, n));
        co_await wait(1.0);
    }
    sufiaCheck();  // the countdown's ScriptOnline makes this the first step of a chain
    start_routine(&SufiaData::timeCountD);
}

Routine SufiaData::timeCountD() {
    co_await wait(1.0);
    timeSts = std::max(timeSts - 1, 0);
    showDigits(TimerDsp, timeSts);
    // A running fever holds the clock at 0 until it ends.
    if (timeSts > 0 || CoinMain::FEVERS) {
        start_routine(&SufiaData::timeCountD);
        co_return;
    }
    EndFlag = true;
    if (CoinMain* field = coinMain()) TimesScore = field->CoinScore;
    TimeUpboad.set_active(true);
}

void SufiaData::timeUPGoal() {
    TimeUpset.set_active(true);
    timeUpscore.set_active(true);
    showDigits(timeUpscore, TimesScore);
    // One report per play, and only of a play whose time is really up.
    if (!timeStage || !EndFlag || scoreReported) return;
    scoreReported = true;
    GameCenterManager::registRanking(GameCenterManager::leaderboardID(), TimesScore);
}

void SufiaData::ExitWindowOn() { ExitBotwindow1.set_active(true); }
void SufiaData::ExitWindowOff() { ExitBotwindow1.set_active(false); }

void SufiaData::MenuJump() {
    if (const Object ads = find_object("AdMobManager")) {
        if (auto* banner = ads.get<AdMobBanner>()) banner->Destroy();
        ads.set_active(false);
    }
    if (!timeStage)
        if (CoinMain* field = coinMain()) field->leaveStage();
    LoadNextScene("TopMenu");
}

void SufiaData::LoadNextScene(std::string Name) {
    LoadingUi.set_active(true);
    start_routine(&SufiaData::LoadScene, std::move(Name));
}

Routine SufiaData::LoadScene(std::string StageName) {
    async = load_scene_async(StageName);
    while (!async.done()) co_await next_frame();
}

}  // namespace sufia
