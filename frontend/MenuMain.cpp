/*
 * Buttons either load a scene or show and hide panels, which start hides. For a video, cmPanelOpen
 * records this menu as the receiver and rewardBasedVideoStart passes the request to the panel's
 * CmSts. That component answers through CmReturns.
 */
#include "frontend/MenuMain.h"

#include "frontend/AdMobBanner.h"
#include "frontend/CmSts.h"
#include "frontend/FrontRules.h"
#include "frontend/GameCenterManager.h"
#include "frontend/SaveLoad.h"

namespace sufia {

void MenuMain::start() {
    LoadingUi.set_active(false);
    infoBd.set_active(false);
    cmPanel.set_active(false);
    itemGetPanel.set_active(false);
}

void MenuMain::on_activate() { AdMobBanner::ListDestroy(); }

void MenuMain::MainStages() { LoadNextScene("MedalGame"); }
void MenuMain::TimeStages() { LoadNextScene("TimeGame"); }

void MenuMain::DailyStage() {
    stored_integers().set("DailyNext", 1);
    LoadNextScene("TimeGame");
}
void MenuMain::TopJump() { LoadNextScene("Top"); }
void MenuMain::Helps() { infoBd.set_active(true); }
void MenuMain::showRanking() { GameCenterManager::showRanking(); }

void MenuMain::LoadNextScene(std::string Name) {
    LoadingUi.set_active(true);
    load_scene(Name);
}

void MenuMain::cmPanelOpen() {
    cmPanel.set_active(true);
    CmSts::stageMenuObj() = object();
}

void MenuMain::cmPanelClose() { cmPanel.set_active(false); }

void MenuMain::rewardBasedVideoStart() {
    if (auto* video = cmPanel.get<CmSts>()) video->rewardBasedVideoStart();
}

std::int32_t MenuMain::GrantRandomItem() {
    // The end is excluded, so r runs from 1 to 150: 120 gives item 1, 121 gives item 2 and 146
    // gives item 3.
    const std::int32_t item = front_rules::stored_item_for(draw(1, front_rules::kItemDrawEnd));
    SaveLoad::itemPlus(item, 1);
    return item;
}

void MenuMain::CmReturns(bool cmFlag) {
    cmPanel.set_active(false);
    if (!cmFlag) return;
    const std::int32_t item = GrantRandomItem();
    // The item number is the index itself, so item 3 needs four elements. With a shorter list the
    // item is still granted and the panel opens with its image unchanged.
    if (static_cast<std::size_t>(item) < itemImgs.size())
        show_texture(itemGetBoad, itemImgs[static_cast<std::size_t>(item)]);
    itemGetPanel.set_active(true);
}

void MenuMain::itemGetPanelClose() { itemGetPanel.set_active(false); }

}  // namespace sufia
