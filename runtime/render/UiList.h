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
// min_target (canvas units, = 0: none): where that image takes no press (no button or
// pointer area on it or up from it), a button or area drawn above it whose image, grown to
// at least min_target on each side about its centre, holds the point takes it: small
// targets are as easy to hit as big ones, and never through a window drawn over them.
Object ui_hit(World& world, Vec2 canvas, float min_target = 0);
Object ui_hit(const std::vector<UiEntry>& list, Vec2 canvas, float min_target = 0);  // a list already made
// Whether the object, or one up from it, takes presses (a button or a pointer area).
bool takes_presses(Object o);
// A rect grown to at least min_w x min_h about its centre.
Rect grown_rect(Rect r, float min_w, float min_h);
// The rect a text is laid out in, relative to its object (see UiText).
Rect text_rect(const UiEntry& e);

}  // namespace sufia
