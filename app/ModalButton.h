#pragma once
// The one button of a full-screen card (the advert video, the ranking): while the card shows
// it takes every pointer event, so nothing beneath it is touched; a press and release on the
// button, or the back key, acts.

#include <SDL.h>

#include <functional>

#include "runtime/render/Layout.h"

namespace sufia {

class ModalButton {
public:
    // Returns whether the event belonged to the card.
    bool handle(const SDL_Event& e, Size window, Rect button, const std::function<void()>& act) {
        auto canvas = [window](int x, int y) {
            return to_canvas(window, {static_cast<float>(x) + 0.5f, static_cast<float>(window.h - 1 - y) + 0.5f});
        };
        switch (e.type) {
        case SDL_MOUSEMOTION: return true;
        case SDL_MOUSEBUTTONDOWN:
            if (e.button.button == SDL_BUTTON_LEFT) pressed_ = button.contains(canvas(e.button.x, e.button.y));
            return true;
        case SDL_MOUSEBUTTONUP:
            if (e.button.button == SDL_BUTTON_LEFT && pressed_ && button.contains(canvas(e.button.x, e.button.y)))
                act();
            pressed_ = false;
            return true;
        case SDL_KEYDOWN:
            if (e.key.keysym.sym != SDLK_ESCAPE && e.key.keysym.sym != SDLK_AC_BACK) return false;
            if (!e.key.repeat) act();
            return true;
        default: return false;
        }
    }
    void reset() { pressed_ = false; }

private:
    bool pressed_ = false;
};

}  // namespace sufia
