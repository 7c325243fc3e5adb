#pragma once
// BoomScript: the burst of one cleared sphere. On activation it takes the sphere's colour from
// the sphere's own sufiaColor, hides the sphere and shows that colour; at the end of the
// burst animation (Returnsufia, an animation event) it reports to the board and hides itself.

#include <cstdint>
#include <vector>

#include "platform/Game.h"

namespace sufia {

class BoomScript : public Behaviour<BoomScript> {
public:
    Object BoomSufia;               // = none; set by the scene: the burst's own image
    Object Nomalsufia;              // = none; set by the scene: the cell's sphere object
    std::vector<Texture> sufiaImg;  // = none; set by the scene: texture per colour 0..7
    Object mains;                   // = none; the board's object, looked up at each end
    std::int32_t Ids = 0;           // = 0; the cell number, set by the clear sequence

    void on_activate() override;
    void Returnsufia();
};

}  // namespace sufia
