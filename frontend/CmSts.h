#pragma once
// CmSts: the rewarded video on the menu's advert panel. A video watched to its reward grants
// one random stored item, announced by the MenuMain that opened the panel (stageMenuObj).
//
// Handlers: each CmSts registers one listener for the loaded, rewarded and closed events with
// the shared video instance when it starts. The service holds listeners weakly and the
// listener dies with its component, so a menu that has been unloaded is never called again
// and, however often the menu has been visited, one live listener hears each event. The
// reward flags are reached through the class and kept in the engine's GameState, so even two
// live panels grant one item per viewing: the first close handler clears isAdRewarded and any
// further one finds it clear.

#include <memory>
#include <string>

#include "platform/Game.h"

namespace sufia {

class CmSts : public Behaviour<CmSts> {
public:
    std::string iPhoneRewardedVideoID;          // = ""; configured video_unit_ios at start; iOS only
    std::string androidRewardedVideoID;         // = ""; configured video_unit_android at start
    AdvertService* rewardBasedVideo = nullptr;  // = none; the shared video instance, at start

    // The menu object that opened the panel; the video's result goes to its MenuMain.
    static Object& stageMenuObj() { return game_state().video_menu; }

    void start() override;

    void createRewardBasedVideo();
    void rewardBasedVideoStart();
    void HandleRewardBasedVideoLoaded();
    void HandleRewardBasedVideoRewarded();
    void HandleRewardBasedVideoClosed();
    void HandleRewardBasedVideoFailedToLoad() {}  // not registered: a failed load is silent
    void close();

    // Forgets the video state (a fresh run; tests).
    static void ResetVideoState();
    static bool RewardPending() { return isAdRewarded(); }
    static bool ShowOnLoad() { return isReAdRewarded(); }

private:
    // Asked for a video while none was loaded: show it on load; the video now showing has paid out.
    static bool& isReAdRewarded() { return game_state().video_show_on_load; }
    static bool& isAdRewarded() { return game_state().video_rewarded; }

    // Relays the service's events to this component; owned by it alone, so it goes with it.
    class Listener;
    struct Registration {
        std::shared_ptr<Listener> listener;
        Registration() = default;
        Registration(const Registration&) {}  // a copy (spawn) registers on its own start
        Registration& operator=(const Registration&) { return *this; }
    };
    Registration registration_;
    bool set_up_ = false;

    void SetUp();
};

}  // namespace sufia
