/*
 * Trades a cell's sphere for its burst picture on activation and, when the burst ends, passes the
 * cell number to the board found through mainProject.
 */
#include "board/BoomScript.h"

#include "board/BuhinProgram.h"
#include "board/Slots.h"
#include "board/SufiaData.h"
#include "board/sufiaColor.h"

namespace sufia {

void BoomScript::on_activate() {
    const auto* shown = Nomalsufia.get<sufiaColor>();
    // A sphere without a sufiaColor bursts with texture 0.
    const std::int32_t colors = shown ? shown->colors : 0;
    Nomalsufia.set_active(false);
    show_texture(BoomSufia, slots::at(sufiaImg, colors));
}

void BoomScript::Returnsufia() {
    const auto* locator = find_object("mainProject").get<BuhinProgram>();
    mains = locator ? locator->MainPrograms : Object{};
    if (auto* board = mains.get<SufiaData>()) board->ReturnBoon(Ids);
    object().set_active(false);
}

}  // namespace sufia
