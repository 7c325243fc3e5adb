/*
 * A banner made at start is held twice, in the component and in the shared list, so either its own
 * Destroy or the class-wide ListDestroy can take it down.
 */
#include "frontend/AdMobBanner.h"

#include <algorithm>

namespace sufia {

void AdMobBanner::start() {
    const ServiceSettings& ids = service_settings();
    if (iPhoneAdmobID.empty()) iPhoneAdmobID = ids.banner_unit_ios;
    if (androidAdmobID.empty()) androidAdmobID = ids.banner_unit_android;
    AdvertService& ads = adverts();
    bannerView = ads.create_banner(androidAdmobID);
    if (!bannerView) return;  // no advertising service: nothing to list or destroy later
    ads.load_banner(bannerView);
    BANNER_OBJ_LIST().push_back(bannerView);
}

void AdMobBanner::Destroy() {
    if (!bannerView) return;
    adverts().destroy_banner(bannerView);
    std::vector<BannerHandle>& list = BANNER_OBJ_LIST();
    // ListDestroy may have emptied the list already, so the handle need not be found here; erasing
    // end() would be undefined.
    auto it = std::find(list.begin(), list.end(), bannerView);
    if (it != list.end()) list.erase(it);
    bannerView = {};
}

void AdMobBanner::ListDestroy() {
    std::vector<BannerHandle> banners;
    banners.swap(BANNER_OBJ_LIST());
    for (BannerHandle b : banners) adverts().destroy_banner(b);
}

}  // namespace sufia
