#pragma once
// Input from SDL: the mouse (and touch, which SDL turns into the same mouse events) becomes
// the engine's pointer, in units of the 720 x 1280 canvas from its bottom left with y up (so a
// drag means the same on every window size), and drives the UI canvas (UiPointer). Escape calls the host's back hook.
//
// A touch has no hover: a finger coming down enters the areas under it before the press,
// and lifting it exits them after the release. A press acts only on buttons and areas that
// were in sight before it (see UiPointer), timed by the events' own stamps; a press in a
// scene's first UiPointer::kSettleMs reaches neither the UI nor the game (the second tap of
// the double tap that opened it). Losing focus with the button held ends the press without a
// click (the release would go to another window).

#include <SDL.h>

#include <cstdint>
#include <functional>
#include <string>

#include "engine/Engine.h"
#include "runtime/input/UiPointer.h"
#include "runtime/render/Layout.h"

namespace sufia {

class Input {
public:
    explicit Input(Engine& engine) : engine_(engine), ui_(engine.world()) {}

    std::function<void()> on_back;  // = none; set by the host (Escape, a phone's back key)

    // Takes one event; window is the window's size in window units. Returns whether it was
    // pointer or key input this handles.
    bool handle(const SDL_Event& e, Size window);
    // Once a frame, after the simulation: the UI may have changed under a still pointer.
    void refresh();

    UiPointer& ui() { return ui_; }

private:
    Vec2 to_pointer(int x, int y, Size window) const;
    void moved(Vec2 canvas);
    Engine& engine_;
    UiPointer ui_;
    std::string scene_;                 // the scene shown at the last frame
    std::uint32_t scene_since_ms_ = 0;  // when it was first shown
    bool swallowed_ = false;            // the press held now came too early: its release goes too
};

}  // namespace sufia
