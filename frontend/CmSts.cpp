#include "frontend/CmSts.h"

#include "frontend/MenuMain.h"

namespace sufia {

class CmSts::Listener final : public RewardedVideoListener {
public:
    explicit Listener(CmSts& owner) : owner_(owner) {}
    void on_video_loaded() override { owner_.HandleRewardBasedVideoLoaded(); }
    void on_video_rewarded() override { owner_.HandleRewardBasedVideoRewarded(); }
    void on_video_closed() override { owner_.HandleRewardBasedVideoClosed(); }

private:
    CmSts& owner_;
};

void CmSts::start() { SetUp(); }

// The start step; the play button may be pressed before the first start pass has reached a
// panel that was only just shown, so it runs then at the latest.
void CmSts::SetUp() {
    if (set_up_) return;
    set_up_ = true;
    const ServiceSettings& ids = service_settings();
    if (iPhoneRewardedVideoID.empty()) iPhoneRewardedVideoID = ids.video_unit_ios;
    if (androidRewardedVideoID.empty()) androidRewardedVideoID = ids.video_unit_android;
    rewardBasedVideo = &adverts();
    registration_.listener = std::make_shared<Listener>(*this);
    rewardBasedVideo->add_video_listener(registration_.listener);
    createRewardBasedVideo();
}

void CmSts::createRewardBasedVideo() {
    isReAdRewarded() = false;
    isAdRewarded() = false;
    rewardBasedVideo->load_video(androidRewardedVideoID);
}

void CmSts::rewardBasedVideoStart() {
    SetUp();
    if (rewardBasedVideo->video_loaded()) {
        rewardBasedVideo->show_video();
    } else {
        createRewardBasedVideo();
        isReAdRewarded() = true;
    }
}

void CmSts::HandleRewardBasedVideoLoaded() {
    if (isReAdRewarded() && rewardBasedVideo->video_loaded()) rewardBasedVideo->show_video();
}

void CmSts::HandleRewardBasedVideoRewarded() { isAdRewarded() = true; }

void CmSts::HandleRewardBasedVideoClosed() {
    MenuMain* menu = stageMenuObj().get<MenuMain>();
    if (isAdRewarded()) {
        isAdRewarded() = false;
        if (menu) {
            menu->CmReturns(true);
        } else {
            // The menu that opened the panel is gone: the viewing still earns its item.
            MenuMain::GrantRandomItem();
            object().set_active(false);
        }
    } else if (menu) {
        menu->CmReturns(false);
    }
}

void CmSts::close() { object().set_active(false); }

void CmSts::ResetVideoState() {
    isReAdRewarded() = false;
    isAdRewarded() = false;
    stageMenuObj() = {};
}

}  // namespace sufia
