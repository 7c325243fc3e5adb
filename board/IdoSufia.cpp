/*
 * Reports the end of a cell's animation to the board handler picked by kind, then switches its own
 * object off. The per-frame update has work only while a finished warp-out is held on screen.
 */
#include "board/IdoSufia.h"

#include "board/BuhinProgram.h"
#include "board/SufiaData.h"

namespace sufia {

void IdoSufia::Returnsufia() {
    const auto* locator = find_object("mainProject").get<BuhinProgram>();
    mains = locator ? locator->MainPrograms : Object{};
    if (auto* board = mains.get<SufiaData>()) {
        switch (kind) {
        case Kind::None: break;
        case Kind::WarpIn: board->warpInEnd(); break;
        case Kind::WarpOut:
            board->warpOutEnd();
            // Asked after warpOutEnd, so it sees the choice state that call leaves; returning here
            // skips the hide below.
            if (board->waitsForSecondChoice(sufiaId)) {
                holding_ = true;
                return;
            }
            break;
        case Kind::FromAbove: board->ReturnUP(sufiaId); break;
        case Kind::FromLeft: board->ReturnL(sufiaId); break;
        case Kind::FromRight: board->ReturnR(sufiaId); break;
        case Kind::FromBelow: board->ReturnDw(sufiaId); break;
        }
    }
    object().set_active(false);
}

void IdoSufia::update() {
    if (!holding_) return;
    const auto* board = mains.get<SufiaData>();
    // Only choisNum1 is compared, so a second choice alone does not end the hold; a missing board
    // does.
    if (board && board->choisNum1 == sufiaId) return;
    holding_ = false;
    object().set_active(false);
}

}  // namespace sufia
