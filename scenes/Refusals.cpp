/*
 * Turns a refused board move into words and shows them on a note that fades. press_on_board()
 * takes the board's reason, runs the move either way, then hands any words to RefusalNote::tell(),
 * which sets the time that update() counts down. An empty string means silence all along this
 * path.
 */
#include "scenes/Refusals.h"

#include <algorithm>
#include <string>

#include "board/BoardRules.h"
#include "board/SufiaData.h"

namespace sufia {

using namespace board_rules;

namespace {
std::string n(int v) { return std::to_string(v); }
}  // namespace

std::string refusal_words(Refusal why, BoardMove move) {
    switch (why) {
    case Refusal::None:
    case Refusal::NotOnBoard:
    case Refusal::TimeUp:
    case Refusal::NoField:
    case Refusal::NoPress:
    case Refusal::NoPockets:
    case Refusal::RemovalPlaying:  // the sweep on screen says enough
        return "";
    case Refusal::Countdown: return "Wait for GO!";
    case Refusal::Busy: return "Wait for the chain to end!";
    case Refusal::SwapUnderWay: return "One swap at a time!";
    case Refusal::NotEnoughCoins: return "Not enough coins: a swap costs " + n(kSwapCost);
    case Refusal::SameCell: return "Tap another sphere to swap with";
    case Refusal::Locked: return "One move at a time!";
    case Refusal::TimeStage: return "No fever item in the time stage";
    case Refusal::FeverOn: return "Fever is on already!";
    case Refusal::ZombieMode: return "Not in zombie mode";
    case Refusal::ZombiesComing: return "Not with zombies on the way";
    case Refusal::NotThreeColours: return "Fever item: use it at " + n(kThreeColours) + " COLOURS";
    case Refusal::NoItems:
        // One reason serves three items, so the move picks the words; any move but the zombie or
        // pocket item reads as fever.
        return move == BoardMove::ZombieItem   ? "No zombie items left"
               : move == BoardMove::PocketItem ? "No pocket items left"
                                               : "No fever items left";
    case Refusal::PocketsLongEnough: return "Pockets are open long enough";
    case Refusal::NoZombiePieces: return "No zombie pieces on the field";
    }
    // A value that matches no case stays silent too.
    return "";
}

void RefusalNote::tell(const std::string& why, Vec2 near) {
    if (auto* t = text.get<UiText>()) t->text = why;
    // Keeps the note 4 units inside the canvas: with half at 220 x 30, a press at (650, 20)
    // centres it at (496, 34).
    const float x = std::clamp(near.x, half.x + 4, 720 - half.x - 4);
    const float y = std::clamp(near.y, half.y + 4, 1280 - half.y - 4);
    const Object self = object();
    self.set_position({x, y, 0});
    self.set_active(true);
    // A new refusal restarts the full time, even while an older note is fading.
    left_ = showFor;
    play_once(SE);
}

void RefusalNote::update() {
    if (left_ <= 0) return;
    left_ -= frame_time();
    if (left_ <= 0) {
        object().set_active(false);
        return;
    }
    // Full for the first two thirds, then fading out.
    const float a = static_cast<float>(std::min(1.0, left_ / (showFor / 3)));
    // 0.92 is the image's full alpha, so halfway through the fade (a = 0.5) it stands at 0.46.
    if (auto* img = object().get<UiImage>()) img->tint.a = 0.92f * a;
    if (auto* t = text.get<UiText>()) t->color.a = a;
}

void press_on_board(Object board, Object note, BoardMove move, int cell, Vec2 near, const std::function<void()>& op) {
    const SufiaData* b = board.get<SufiaData>();
    if (!b) return;
    // Asked before op(), which may change the state the answer depends on.
    const std::string why = refusal_words(b->why_refused(move, cell), move);
    op();
    if (why.empty()) return;
    if (auto* n = note.get<RefusalNote>()) n->tell(why, near);
}

}  // namespace sufia
