/*
 * Turns an integer into digit images on place objects. OnPlays stores the number and starts
 * DelStart, which keeps Moves set for half a second while update shows random digits, then calls
 * SujiSTS for the real ones. SujiSTS fills the places from the ones upwards, hides those left over
 * and has fitPlaces lay out the row when Fit is set.
 */
#include "frontend/SUJI_APP.h"

#include <string>

namespace sufia {

Texture SUJI_APP::getTexture2D(std::int32_t num) const {
    switch (num) {
    case 0: return guiTime0;
    case 1: return guiTime1;
    case 2: return guiTime2;
    case 3: return guiTime3;
    case 4: return guiTime4;
    case 5: return guiTime5;
    case 6: return guiTime6;
    case 7: return guiTime7;
    case 8: return guiTime8;
    case 9: return guiTime9;
    default: return {};
    }
}

void SUJI_APP::setSprite(Object place, std::int32_t num) { show_texture(place, getTexture2D(num)); }

void SUJI_APP::SujiSTS(std::int32_t a) {
    const std::string s = std::to_string(a);
    const std::int32_t len = static_cast<std::int32_t>(s.size());
    for (std::int32_t i = 1; i <= Counts; ++i) {
        // A scene list shorter than Counts has nothing to show on the missing places.
        const Object place = i < static_cast<std::int32_t>(SUJI.size()) ? SUJI[i] : Object{};
        if (i <= len) {
            // Place 1 takes the last character: for 407, i = 1 shows 7, i = 2 shows 0 and i = 3
            // shows 4.
            setSprite(place, s[len - i] - '0');
            place.set_active(true);
        } else {
            place.set_active(false);
        }
    }
    fitPlaces(len < Counts ? len : Counts);
}

void SUJI_APP::fitPlaces(std::int32_t shown) {
    if (Fit.w <= 0 || Fit.h <= 0 || shown < 1 || FitAspect <= 0) return;
    float w = Fit.h * FitAspect;
    // With Fit 100 wide and 30 high and FitAspect 0.5, a digit is 15 wide; eight would need 120,
    // so each narrows to 12.5 and its height drops to 25.
    if (w * static_cast<float>(shown) > Fit.w) w = Fit.w / static_cast<float>(shown);
    const float h = w / FitAspect;
    const float y = Fit.y + (Fit.h - h) / 2;
    for (std::int32_t i = 1; i <= shown && i < static_cast<std::int32_t>(SUJI.size()); ++i)
        if (UiImage* img = SUJI[i].get<UiImage>()) img->rect = {Fit.x + Fit.w - w * static_cast<float>(i), y, w, h};
}

void SUJI_APP::OnPlays(std::int32_t a) {
    afterScore = a;
    Moves = false;
    start_routine(&SUJI_APP::DelStart);
}

Routine SUJI_APP::DelStart() {
    Moves = true;
    co_await wait(0.5);
    Moves = false;
    SujiSTS(afterScore);
}

void SUJI_APP::update() {
    if (!Moves) return;
    // The roll only decorates: its draws come from the decoration stream.
    for (int i = 1; i <= 4; ++i) {
        const int k = draw_decoration(1, 10);
        const Object place = i < static_cast<int>(SUJI.size()) ? SUJI[i] : Object{};
        show_texture(place, k < static_cast<int>(PV.size()) ? PV[k] : Texture{});
    }
}

}  // namespace sufia
