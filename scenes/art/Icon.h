#pragma once
// The game's own icon (the page's home-screen and install icons): a gold coin with the
// gold sphere's star on the title's sky, drawn at any size.

#include "engine/Engine.h"

namespace sufia::art {

// size x size pixels. maskable: full-bleed, the coin inside the centre circle that systems
// keep when they cut the icon to their own shape.
PixelImage app_icon(int size, bool maskable = false);

}  // namespace sufia::art
