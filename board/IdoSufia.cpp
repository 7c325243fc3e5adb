/*
 * Reports the end of a cell's animation to the board by the first flag found set, then hides the
 * object. A warp-out the board still waits on stays visible instead, and update polls until that
 * choice is gone.
 */
#include "board/IdoSufia.h"

#include "board/BuhinProgram.h"
#include "board/SufiaData.h"

namespace sufia {

void IdoSufia::Returnsufia() {
    const auto* locator = find_object("mainProject").get<BuhinProgram>();
    mains = locator ? locator->MainPrograms : Object{};
    if (auto* board = mains.get<SufiaData>()) {
        if (warpIn) board->warpInEnd();
        else if (warpOut) {
            board->warpOutEnd();
            if (board->waitsForSecondChoice(sufiaId)) {
                holding_ = true;
                return;
            }
        } else if (UPIdo) board->ReturnUP(sufiaId);
        else if (LeftIdo) board->ReturnL(sufiaId);
        else if (RightIdo) board->ReturnR(sufiaId);
        else if (DwIdo) board->ReturnDw(sufiaId);
    }
    object().set_active(false);
}

void IdoSufia::update() {
    if (!holding_) return;
    const auto* board = mains.get<SufiaData>();
    // A board that can no longer be found ends the hold too.
    if (board && board->choisNum1 == sufiaId) return;
    holding_ = false;
    object().set_active(false);
}

}  // namespace sufia
