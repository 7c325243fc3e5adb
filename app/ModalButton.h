#pragma once
// The one button of a full-screen card (the advert video, the ranking): while the card shows
// it takes every pointer event, so nothing beneath it is touched; a press and release on the
// button, or the back key, acts. A press that began before the card had been in sight for
// UiPointer::kSettleMs (the second tap of the double tap that opened it) does not act.

#include <SDL.h>

#include <cstdint>
#include <functional>
#include <optional>

#include "runtime/input/UiPointer.h"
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
            if (e.button.button == SDL_BUTTON_LEFT)
                pressed_ = button.contains(canvas(e.button.x, e.button.y)) && settled(e.button.timestamp);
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
    void reset() {
        pressed_ = false;
        shown_ms_.reset();
    }
    // Once a frame while the card shows (real milliseconds, SDL's clock).
    void shown(std::uint32_t now_ms) {
        if (!shown_ms_) shown_ms_ = now_ms;
    }

private:
    bool settled(std::uint32_t at_ms) const {
        return shown_ms_ &&
               static_cast<std::int32_t>(at_ms - *shown_ms_) >= static_cast<std::int32_t>(UiPointer::kSettleMs);
    }
    bool pressed_ = false;
    std::optional<std::uint32_t> shown_ms_;  // when the card was first drawn
};

}  // namespace sufia
