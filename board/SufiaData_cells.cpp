// Cell animation ends and flight slots: an arrival shows the sphere its cell holds when the
// animation ends (or keeps it hidden when the cell is empty by then).

#include "board/Slots.h"
#include "board/SufiaData.h"

namespace sufia {

using slots::at;

void SufiaData::arrive(i32 cell) {
    if (!slots::isCell(cell)) return;
    const Object sphere = at(sufias, cell);
    if (sufiaColor[cell] == 0) {
        sphere.set_active(false);
        return;
    }
    sphere.set_active(true);
    sufiaNomalSet(cell, sufiaColor[cell]);
}

void SufiaData::ReturnUP(i32 Ids) { arrive(Ids); }
void SufiaData::ReturnDw(i32 Ids) { arrive(Ids); }
void SufiaData::ReturnL(i32 Ids) { arrive(Ids); }
void SufiaData::ReturnR(i32 Ids) { arrive(Ids); }

void SufiaData::ReturnSufia(i32 a) {
    if (a >= 1 && a <= 4) sufiaMoves[a] = false;
}

}  // namespace sufia
