#include "frontend/Top.h"

#include "frontend/GameCenterManager.h"

namespace sufia {

namespace {
void OpenPage(const std::string& url) {
    if (!url.empty()) open_url(url);  // the game stays where it is either way
}
}  // namespace

void Top::start() {
    adverts().initialise(service_settings().ad_application_id);
    GameCenterManager::connect();
}

void Top::PalinorHpJump() { OpenPage(service_settings().home_page_url); }
void Top::itunesJump() { OpenPage(service_settings().ios_store_url); }
void Top::googlePlayJump() { OpenPage(service_settings().android_store_url); }

}  // namespace sufia
