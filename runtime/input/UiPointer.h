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
// A press acts only on what was in sight before it began: given the press's own time (an
// event's stamp, real milliseconds), a button or area that came into sight less than
// kSettleMs before it takes neither its down nor its click. So the second tap of a double tap
// never lands on the scene or window the first one opened, however late the frames run.
// Sight is noted once a frame (frame); without a time a press is taken as it comes.
//
// Handlers may destroy objects or load scenes: every target is a checked handle, looked up
// again before each call.

#include <cstdint>
#include <optional>
#include <vector>

#include "engine/World.h"
#include "platform/Game.h"
#include "runtime/render/UiList.h"

namespace sufia {

class UiPointer {
public:
    explicit UiPointer(World& world) : world_(&world) {}

    // A double tap's second tap comes within about a third of a second of the first.
    static constexpr std::uint32_t kSettleMs = 350;

    void move(Vec2 canvas);
    // at_ms: when the press began, on the clock frame is given (none: no sight check).
    void press(std::optional<std::uint32_t> at_ms = std::nullopt);
    void release();
    // The pointer left (the window, or a finger lifted): every hovered area is exited.
    void leave();
    // The press is called off (the window lost focus while held): the pressed area gets its
    // up, no button is clicked, and the pointer leaves.
    void cancel();
    // Hit-tests again at the same point, for objects that moved, appeared or went away.
    void refresh();
    // Once a frame, as it is shown: refresh, and note when each button and area came into
    // sight (real milliseconds).
    void frame(std::uint32_t now_ms);

    // = 0; canvas units: buttons and areas smaller than this are hit as if this big (see
    // ui_hit), set by the host from the screen's size.
    void set_min_target(float units) { min_target_ = units; }
    float min_target() const { return min_target_; }

    bool over_ui() const { return hit_.alive(); }
    Object hovered() const { return hit_; }

private:
    void update_hover(std::optional<Vec2> at, const std::vector<UiEntry>* list = nullptr);
    bool in_sight_before(Object o, std::uint32_t at_ms) const;
    World* world_;
    struct Sighting {
        Object object;
        std::uint32_t since_ms;
    };
    std::vector<Sighting> in_sight_;
    float min_target_ = 0;  // buttons and areas shown at the last frame
    std::optional<Vec2> at_;
    Object hit_;
    std::vector<Object> hovered_areas_;
    Object down_area_, down_button_;
};

}  // namespace sufia
