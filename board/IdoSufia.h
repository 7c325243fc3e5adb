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
    // Which animation of the cell this object plays, by the list it belongs to; it decides
    // which of the board's ends the relay calls.
    enum class Kind {
        None,       // an animation with no end to report: the relay only hides it
        WarpIn,     // a warp-in (sufiaWarpint): warpInEnd
        WarpOut,    // a warp-out (sufiaWarpOut): warpOutEnd
        FromAbove,  // arrival from above (sufiaUp): ReturnUP
        FromLeft,   // arrival from the left (sufiaL): ReturnL
        FromRight,  // arrival from the right (sufiaR): ReturnR
        FromBelow,  // arrival from below (sufiaDw): ReturnDw
    };
    Kind kind = Kind::None;  // = None; set by the scene
    bool DelSfia = false;    // = false; settable by the scene, read by nothing

    void Returnsufia();
    void update() override;
    void on_activate() override { holding_ = false; }

private:
    bool holding_ = false;  // showing the first choice's faint image
};

}  // namespace sufia
