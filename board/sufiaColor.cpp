/*
 * Resets a sphere's colour at start unless it was already painted.
 */
#include "board/sufiaColor.h"

namespace sufia {

void sufiaColor::start() {
    if (!painted_) colors = 0;
}

}  // namespace sufia
