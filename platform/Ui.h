#pragma once
// UI components on the 720 x 1280 portrait canvas (origin bottom left, y up). The window
// backend draws images and text and hit-tests buttons and pointer areas; headless, tests call
// them directly.
//
// Placement: an image's rect is relative to its object. The object's world position (x, y) is
// the pivot: the rect is drawn at position + rect, scaled by the object's world scale and
// turned by its roll about the pivot. An object at the origin therefore shows its rect as it
// stands, and animating the position or scale of the object (or of a parent) moves its image.
//
// Drawing order: by layer (higher on top), then in the world's object order; an object's text is
// drawn just above its own image.
//
// Pointer: the topmost image under the pointer that blocks the pointer is hit. Its object, or
// the nearest parent that has one, takes the button click (press and release on it) and the
// pointer-area events (enter, exit, down, up: up goes to the area the press went down on).

#include <functional>
#include <string>

#include "platform/Component.h"

namespace sufia {

class UiImage : public Behaviour<UiImage> {
public:
    Texture texture;             // = none; shown texture (show_texture); none draws a plain tint rect
    Rect rect;                   // = {}; on the reference canvas relative to the object, set by the scene
    Color tint;                  // = white
    int layer = 0;               // = 0; draw order among images, higher on top
    bool blocks_pointer = true;  // = true; false: the pointer passes through (decoration)
};

// Puts a texture on the UI image of an object; does nothing without one.
inline void show_texture(Object o, Texture t) {
    if (auto* img = o.get<UiImage>()) img->texture = t;
}

class UiButton : public Behaviour<UiButton> {
public:
    std::function<void()> on_click;  // = none; bound by the scene to a public operation
    bool interactable = true;        // = true
    void click() const {
        if (interactable && on_click) on_click();
    }
};

// A pointer-sensitive area (enter, exit, down, up), bound by the scene.
class PointerArea : public Behaviour<PointerArea> {
public:
    std::function<void()> on_enter, on_exit, on_down, on_up;
};

enum class TextAlign { Left, Center, Right };

// Text label (menus, help pages); content, not rules. Placed like an image: rect relative to
// the object's position. An empty rect takes the rect of the object's own image (a button's
// label), or centres the text on the object's position. Text wider than a rect wraps.
class UiText : public Behaviour<UiText> {
public:
    std::string text;
    float size = 32;                      // = 32; font size in canvas units
    Color color;                          // = white
    Rect rect;                            // = {}; see above
    TextAlign align = TextAlign::Center;  // = centred
    int layer = 0;                        // = 0; ignored when the object has an image
    float outline = 0;                    // = 0: none; a border round the letters, canvas units
    Color outline_color{0, 0, 0, 1};      // = black
    // = 0: wraps (above). Above 0: one line that never wraps: set smaller, by the drawn font's
    // own widths, down to this share of its size (never under the screen's least legible
    // size), and what still does not fit is cut and ends in an ellipsis.
    float least = 0;
};

// What the back key (Escape, a phone's back button) does in the running scene: the host calls
// on_back of the active BackKey made last, so a panel made after its scene's own handler
// (an exit window, a help board) takes the key while it shows. With none, the host's own
// default applies (the window closes).
class BackKey : public Behaviour<BackKey> {
public:
    std::function<void()> on_back;  // = none; bound by the scene
};

}  // namespace sufia
