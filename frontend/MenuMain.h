#pragma once
// MenuMain: the stage-select menu. Stage and title buttons, the help board, the leaderboard
// button, and the menu side of the rewarded video: opening its panel, starting a video and
// announcing the item a paid-out video won.

#include <cstdint>
#include <string>
#include <vector>

#include "platform/Game.h"

namespace sufia {

class MenuMain : public Behaviour<MenuMain> {
public:
    Object LoadingUi;               // = none; loading indicator, set by the scene
    Object infoBd;                  // = none; the help board (carries info), set by the scene
    Object cmPanel;                 // = none; the rewarded-video panel (carries CmSts)
    Object itemGetPanel;            // = none; announces an item won by a video
    Object itemGetBoad;             // = none; the image on that panel showing the item
    std::vector<Texture> itemImgs;  // = {}; element k is item k's image (1..3), by the scene

    void start() override;
    // Every banner an earlier scene left on screen goes.
    void on_activate() override;

    void MainStages();  // "MedalGame"
    void TimeStages();  // "TimeGame"
    // The day's time stage: "TimeGame" with the mark that the host reads as the scene starts
    // (one seed a day for everyone, its own table of the day's best).
    void DailyStage();
    void TopJump();  // "Top"
    void Helps();
    void showRanking();
    void LoadNextScene(std::string Name);

    void cmPanelOpen();
    void cmPanelClose();
    void rewardBasedVideoStart();
    // The result of a video: hides the panel; a paid-out one grants a random item and shows it.
    void CmReturns(bool cmFlag);
    void itemGetPanelClose();

    // One stored item of a random kind (front_rules::stored_item_for) added to saved
    // progress; returns the item. The count stays at most front_rules::kItemMax.
    static std::int32_t GrantRandomItem();
};

}  // namespace sufia
