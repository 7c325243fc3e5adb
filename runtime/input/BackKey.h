#pragma once
// The back key for the running scene (see BackKey in platform/Ui.h).

#include "engine/World.h"

namespace sufia {

// Calls on_back of the active BackKey made last; false when the scene has none.
bool press_back(World& world);

}  // namespace sufia
