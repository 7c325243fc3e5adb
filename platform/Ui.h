#pragma once
// UI components on the 720 x 1280 portrait canvas (origin bottom left). The window backend
// draws images and hit-tests buttons and pointer areas; headless, tests call them directly.

#include <functional>

#include "platform/Component.h"

namespace sufia {

class UiImage : public Behaviour<UiImage> {
public:
    Texture texture;      // = none; shown texture (show_texture)
    Rect rect;            // = {}; on the reference canvas, set by the scene
    Color tint;           // = white
    int layer = 0;        // = 0; draw order among images, higher on top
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

// Text label (menus, help pages); content, not rules.
class UiText : public Behaviour<UiText> {
public:
    std::string text;
    float size = 32;
    Color color;
};

}  // namespace sufia
