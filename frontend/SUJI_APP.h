#pragma once
// SUJI_APP: shows a whole number as a row of digit images, one place object per decimal place
// (SUJI[1] the ones). SujiSTS shows at once; OnPlays rolls random digits for 0.5 s first.

#include <cstdint>
#include <vector>

#include "platform/Game.h"

namespace sufia {

class SUJI_APP : public Behaviour<SUJI_APP> {
public:
    // Digit textures, set by the scene.
    Texture guiTime1, guiTime2, guiTime3, guiTime4, guiTime5, guiTime6, guiTime7, guiTime8, guiTime9, guiTime0;
    std::vector<Texture> PV;      // roll textures; elements 1..9 used (at least 10 on a roller)
    std::vector<Object> SUJI;     // places, element 1 the ones; at least Counts + 1 elements
    std::int32_t Counts = 0;      // number of places shown
    std::int32_t afterScore = 0;  // shown when the running roll ends
    bool Moves = false;           // a roll is running
    // = {}: each place keeps the rect the scene gave it. Else the places shown are laid out
    // right-aligned in this rect, each as large as it can be while all of them fit, so a
    // long number narrows its digits instead of losing its leading ones.
    Rect Fit{};
    float FitAspect = 0.667f;  // = 2:3; width over height of one digit picture

    void SujiSTS(std::int32_t a);
    void hyouki(std::int32_t a) { SujiSTS(a); }
    void OnPlays(std::int32_t a);
    void setSprite(Object place, std::int32_t num);
    Texture getTexture2D(std::int32_t num) const;

    Routine DelStart();
    void fitPlaces(std::int32_t shown);
    void update() override;
};

}  // namespace sufia
