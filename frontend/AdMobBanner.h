#pragma once
// AdMobBanner: puts a banner advert at the bottom of the screen when its scene starts. In the
// stages it sits on the object named "AdMobManager", whose Destroy the way back to the menu
// calls. Every banner made is also kept in a list reached through the class and held in the
// engine's GameState, which outlives scene loads, so the menu can clear whatever an earlier scene left on screen (ListDestroy).
//
// The banner unit identifiers are configuration: left empty by the scene, they are taken from
// service_settings() (platform/Game.h) when the component starts.

#include <string>
#include <vector>

#include "platform/Game.h"

namespace sufia {

class AdMobBanner : public Behaviour<AdMobBanner> {
public:
    std::string iPhoneAdmobID;   // = ""; configured banner_unit_ios at start; iOS build only
    std::string androidAdmobID;  // = ""; configured banner_unit_android at start; creates it
    BannerHandle bannerView;     // = none; the banner this component created

    // Every banner created and not yet destroyed through the list (the engine's GameState).
    static std::vector<BannerHandle>& BANNER_OBJ_LIST() { return game_state().banners; }

    void start() override;
    // Destroys this component's banner and drops it from the list (when it is there).
    void Destroy();
    // Destroys every banner in the list, in list order, then empties it.
    static void ListDestroy();
};

}  // namespace sufia
