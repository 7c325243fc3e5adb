/*
 * Passes animation-end events on to the component found on mainObj; if that component is missing
 * the call is skipped, but the two board events still hide this object.
 */
#include "board/AnimeMovEnd.h"

#include "board/Flower.h"
#include "board/SufiaData.h"

namespace sufia {

void AnimeMovEnd::Movend() {
    if (auto* flower = mainObj.get<Flower>()) flower->MoveReturn(Ids);
}

void AnimeMovEnd::MovendNomal() { object().set_active(false); }

void AnimeMovEnd::ZonbiDel() {
    if (auto* board = mainObj.get<SufiaData>()) board->ZonbiDelete();
    object().set_active(false);
}

void AnimeMovEnd::TimeUp() {
    if (auto* board = mainObj.get<SufiaData>()) board->timeUPGoal();
    object().set_active(false);
}

}  // namespace sufia
