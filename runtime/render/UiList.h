#pragma once
// The UI of the running scene as it is drawn and hit: images and texts of active objects in
// drawing order (see platform/Ui.h), and the image under a point of the canvas.

#include <vector>

#include "engine/World.h"
#include "platform/Game.h"
#include "runtime/render/Layout.h"

namespace sufia {

struct UiEntry {
    Object object;
    const UiImage* image = nullptr;  // one of image or text is set
    const UiText* text = nullptr;
    UiPlacement place;
};

std::vector<UiEntry> ui_draw_list(World& world);
// The topmost image that blocks the pointer at a canvas point; empty when none.
Object ui_hit(World& world, Vec2 canvas);
Object ui_hit(const std::vector<UiEntry>& list, Vec2 canvas);  // in a list already made
// The rect a text is laid out in, relative to its object (see UiText).
Rect text_rect(const UiEntry& e);

}  // namespace sufia
