#pragma once
// Building blocks the scene builders share: a UI image, and a digit display with its places.

#include <string>

#include "frontend/SUJI_APP.h"
#include "platform/Game.h"

namespace sufia {

// An object with a UI image showing the named texture ("" = none).
Object image(const std::string& name, Object parent, Rect rect, const std::string& tex, int layer = 0);

// A digit display of `places` digits on o, the ones at the right end of rect; its roll shows
// the digit pictures too.
SUJI_APP& digits(Object o, Rect rect, int places, int layer);

// The same, with the digits shown fitted into rect: as tall as it allows while few, narrower
// as the number grows, so every one of `places` digits fits.
SUJI_APP& fitted_digits(Object o, Rect rect, int places, int layer);

}  // namespace sufia
