#pragma once
// Why the board turns a move down, told to the player. The board's rules refuse silently and
// change nothing; the stage's buttons ask the board's own guard (SufiaData::why_refused)
// before they pass a press on, and when there is a reason the RefusalNote shows it in a few
// words beside what was pressed, with a soft sound. Reading only: nothing here changes what
// the board accepts.

#include <functional>
#include <string>

#include "board/SufiaData.h"
#include "platform/Game.h"

namespace sufia {

// The words for a refusal of the move; "" when the move is taken, or when the refusal needs
// no words (time is up, a slide's release without its press, a removal already playing).
std::string refusal_words(Refusal why, BoardMove move);

// A note over the stage that says why a move was refused, then fades.
class RefusalNote : public Behaviour<RefusalNote> {
public:
    Object text;           // = none; set by the scene: the UiText the reason is written into
    SoundClip SE;          // = none; set by the scene: played with every note
    double showFor = 1.6;  // = 1.6; seconds the note stays, its last third fading
    Vec2 half{220, 30};    // = 220 x 30; half the note's size, to keep it on the canvas

    // Shows the words centred near a canvas point, inside the canvas.
    void tell(const std::string& why, Vec2 near);
    void update() override;

private:
    double left_ = 0;
};

// Passes a press on to the board: asks the board why it would refuse first, runs op, and
// shows the reason on the note (when both objects are still there and there is a reason).
// `cell` is the tapped cell of a swap, the row of a slide.
void press_on_board(Object board, Object note, BoardMove move, int cell, Vec2 near, const std::function<void()>& op);

}  // namespace sufia
