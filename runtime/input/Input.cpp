/*
 * Turns SDL events into the engine's pointer state and the matching calls on the UI, and passes
 * Escape or the back key to on_back. refresh() records when the scene changed, and handle() drops
 * a left press that comes too soon after that. swallowed_ carries the drop over to the release, so
 * the game sees neither half of the click.
 */
#include "runtime/input/Input.h"

namespace sufia {

// In a window 480 high, y = 479 gives 0.5 and y = 0 gives 479.5.
Vec2 Input::to_pointer(int x, int y, Size window) const {
    // SDL counts rows from the top; the game counts from the bottom. Pixel centres, so that a
    // pointer on the last row still lands inside the canvas.
    return to_canvas(window, {static_cast<float>(x) + 0.5f, static_cast<float>(window.h - 1 - y) + 0.5f});
}

void Input::refresh() {
    const std::uint32_t now = SDL_GetTicks();
    if (engine_.scene_name() != scene_) {
        scene_ = engine_.scene_name();
        scene_since_ms_ = now;
    }
    ui_.frame(now);
}

void Input::moved(Vec2 canvas) {
    engine_.pointer().position = canvas;
    ui_.move(canvas);
}

bool Input::handle(const SDL_Event& e, Size window) {
    PointerState& ptr = engine_.pointer();
    switch (e.type) {
    case SDL_MOUSEMOTION: moved(to_pointer(e.motion.x, e.motion.y, window)); return true;
    case SDL_MOUSEBUTTONDOWN:
        if (e.button.button != SDL_BUTTON_LEFT) return true;
        moved(to_pointer(e.button.x, e.button.y, window));
        // A differing name means refresh() has not yet timed the new scene. The signed difference
        // makes a press queued 10 ms before the change -10, not a huge unsigned number, and it
        // survives the wrap of the tick counter.
        if (scene_ != engine_.scene_name() || static_cast<std::int32_t>(e.button.timestamp - scene_since_ms_) <
                                                  static_cast<std::int32_t>(UiPointer::kSettleMs)) {
            swallowed_ = true;
            return true;
        }
        ptr.held = true;
        ptr.pressed = true;
        ui_.press(e.button.timestamp);
        return true;
    case SDL_MOUSEBUTTONUP:
        if (e.button.button != SDL_BUTTON_LEFT) return true;
        moved(to_pointer(e.button.x, e.button.y, window));
        if (swallowed_) {
            swallowed_ = false;
            // A lifted finger leaves no pointer behind to hover.
            if (e.button.which == SDL_TOUCH_MOUSEID) ui_.leave();
            return true;
        }
        ptr.held = false;
        ptr.released = true;
        ui_.release();
        if (e.button.which == SDL_TOUCH_MOUSEID) ui_.leave();
        return true;
    case SDL_WINDOWEVENT:
        // While the button is held, leaving the window does not end the press.
        if (e.window.event == SDL_WINDOWEVENT_LEAVE && !ptr.held) {
            ui_.leave();
            return true;
        }
        if (e.window.event == SDL_WINDOWEVENT_FOCUS_LOST && ptr.held) {
            // The release may never reach this window: end the press here, without a click.
            ptr.held = false;
            ptr.released = true;
            ui_.cancel();
        }
        return false;
    case SDL_KEYDOWN:
        // Holding the key down goes back once, not on each repeat.
        if ((e.key.keysym.sym == SDLK_ESCAPE || e.key.keysym.sym == SDLK_AC_BACK) && !e.key.repeat) {
            if (on_back) on_back();
            return true;
        }
        return false;
    default: return false;
    }
}

}  // namespace sufia
