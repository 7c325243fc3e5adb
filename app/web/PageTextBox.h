#pragma once
// The page's text box (web/shell.html's #name-field) over the canvas: a phone shows its
// keyboard only for a focused text box, and the browser's own box gives the player its
// selection, its paste and its input methods. Its value is set and read as text, never as
// markup; its key events stay in it (the game's keys do not see what is typed there).

#include "app/TextBox.h"

namespace sufia::web {

class PageTextBox final : public TextBox {
public:
    void show(const std::string& text, float x, float y, float w, float h, float font_px) override;
    void hide() override;
    std::string text() override;
    bool take_enter() override;
    bool take_escape() override;
};

}  // namespace sufia::web
