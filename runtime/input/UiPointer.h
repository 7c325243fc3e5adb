#pragma once
// The pointer on the UI canvas: hit-tests the images of active objects (topmost first, see
// platform/Ui.h) and calls buttons and pointer areas.
//
//   enter / exit  every pointer area on the hit object and its parents, as the pointer comes
//                 onto it or leaves it (also when objects move or appear under a still pointer)
//   down          the nearest pointer area up from the hit object
//   up            that same area, wherever the pointer is released
//   click         the nearest button up from the hit object, when the release is on the
//                 button that the press went down on and it is interactable
//
// Handlers may destroy objects or load scenes: every target is a checked handle, looked up
// again before each call.

#include <optional>
#include <vector>

#include "engine/World.h"
#include "platform/Game.h"

namespace sufia {

class UiPointer {
public:
    explicit UiPointer(World& world) : world_(&world) {}

    void move(Vec2 canvas);
    void press();
    void release();
    // The pointer left (the window, or a finger lifted): every hovered area is exited.
    void leave();
    // The press is called off (the window lost focus while held): the pressed area gets its
    // up, no button is clicked, and the pointer leaves.
    void cancel();
    // Hit-tests again at the same point, for objects that moved, appeared or went away.
    void refresh();

    bool over_ui() const { return hit_.alive(); }
    Object hovered() const { return hit_; }

private:
    void update_hover(std::optional<Vec2> at);
    World* world_;
    std::optional<Vec2> at_;
    Object hit_;
    std::vector<Object> hovered_areas_;
    Object down_area_, down_button_;
};

}  // namespace sufia
