#pragma once
// Display helpers of the scenes: components that only dress what the game does, reading the
// game's public fields and never writing them. They move and show pictures; they decide
// nothing, and the few random draws they make come from the decoration stream.
//
//   ChoiceMarker  rings the cell the player tapped first, until the swap's second tap
//   PageCaption   shows the words that belong to the page a help board shows
//   CoinFall      a decorative coin that drops and spins across the canvas (the menu's rain)

#include <string>
#include <utility>
#include <vector>

#include "platform/Game.h"

namespace sufia {

class ChoiceMarker : public Behaviour<ChoiceMarker> {
public:
    Object board;             // = none; set by the scene: carries SufiaData
    Object ring;              // = none; set by the scene: the ring image, moved onto the cell
    std::vector<Vec2> cells;  // = none; set by the scene: canvas centre of cells 1..25 (element 0 unused)

    void update() override;
};

class PageCaption : public Behaviour<PageCaption> {
public:
    Object page;  // = none; set by the scene: the image whose texture names the page shown
    // = none; set by the scene: the heading and body for each page texture.
    std::vector<std::pair<Texture, std::pair<std::string, std::string>>> pages;
    Object heading, body;  // = none; set by the scene: the two text objects written

    void update() override;
};

class CoinFall : public Behaviour<CoinFall> {
public:
    float spread = 260;   // = 260; canvas units either side of the spawn point a coin may start
    float gravity = 900;  // = 900; canvas units per second squared, downwards

    void start() override;
    void update() override;

private:
    Vec2 velocity_;
    float spin_ = 0, phase_ = 0;
};

}  // namespace sufia
