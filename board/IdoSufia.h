#pragma once
// IdoSufia: the end of one per-cell move or warp animation. At the animation's last frame
// (Returnsufia) it finds the board afresh, tells it which kind of animation ended, and hides
// its own object so that the next activation plays the animation from the start.
//
// One exception, for the eye only: the warp-out of the swap's first chosen cell stays on its
// last frame (a faint image of the chosen sphere) while the board waits for the second choice,
// so the cell does not read as a hole. The board hides it when the exchange starts; if the
// choice goes away some other way, the relay hides it itself.

#include <cstdint>

#include "platform/Game.h"

namespace sufia {

class IdoSufia : public Behaviour<IdoSufia> {
public:
    std::int32_t sufiaId = 0;  // = 0; set by the scene: the cell 1..25 this object animates
    Object mains;              // = none; the board's object, fetched at every end
    // One of these is set by the scene, by the list the object belongs to.
    bool warpIn = false;    // = false; a warp-in (sufiaWarpint)
    bool warpOut = false;   // = false; a warp-out (sufiaWarpOut)
    bool UPIdo = false;     // = false; arrival from above (sufiaUp)
    bool LeftIdo = false;   // = false; arrival from the left (sufiaL)
    bool RightIdo = false;  // = false; arrival from the right (sufiaR)
    bool DwIdo = false;     // = false; arrival from below (sufiaDw)
    bool DelSfia = false;   // = false; settable by the scene, read by nothing

    void Returnsufia();
    void update() override;
    void on_activate() override { holding_ = false; }

private:
    bool holding_ = false;  // showing the first choice's faint image
};

}  // namespace sufia
