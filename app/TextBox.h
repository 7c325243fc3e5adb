#pragma once
// A text box of the platform's own over a part of the window, for typing where the window's
// key events are not enough: the page puts one of the browser's over the canvas, since a
// phone shows its keyboard only for a focused text box. The desktop window has none (its
// key and text events are typed straight into the field).

#include <string>

namespace sufia {

class TextBox {
public:
    virtual ~TextBox() = default;
    // Shows the box, focused, over (x, y, w, h) in window units from the top left, holding
    // `text` (set as the box's value, never as markup); again to move it or change its text.
    virtual void show(const std::string& text, float x, float y, float w, float h, float font_px) = 0;
    virtual void hide() = 0;
    virtual std::string text() = 0;  // what it holds now
    virtual bool take_enter() = 0;   // Enter (a phone's Done) was pressed since the last call
    virtual bool take_escape() = 0;  // Escape was pressed there since the last call
};

}  // namespace sufia
