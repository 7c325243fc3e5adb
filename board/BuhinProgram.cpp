/*
 * Reaches the board in two hops, mainProject and then MainPrograms, giving nullptr when a
 * component is missing.
 */
#include "board/BuhinProgram.h"

#include "board/SufiaData.h"

namespace sufia {

SufiaData* BuhinProgram::findBoard() {
    const Object main = find_object("mainProject");
    const auto* locator = main.get<BuhinProgram>();
    return locator ? locator->MainPrograms.get<SufiaData>() : nullptr;
}

}  // namespace sufia
