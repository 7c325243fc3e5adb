/*
 * Forwards each call to the page's Module.sufiaTextBox, which holds the box's state; this class
 * keeps none.
 */
#include "app/web/PageTextBox.h"

#include <emscripten.h>

#include <vector>

namespace sufia::web {

void PageTextBox::show(const std::string& text, float x, float y, float w, float h, float font_px) {
    // UTF8ToString copies the text during the call, so the pointer need not outlive it.
    EM_ASM({ if (Module.sufiaTextBox) Module.sufiaTextBox.show(UTF8ToString($0), $1, $2, $3, $4, $5); }, text.c_str(), x,
           y, w, h, font_px);
}

void PageTextBox::hide() {
    EM_ASM({ if (Module.sufiaTextBox) Module.sufiaTextBox.hide(); });
}

std::string PageTextBox::text() {
    // A name is short; the box's own limit keeps what is pasted there short too.
    std::vector<char> buffer(512, '\0');
    // Writes at most 511 bytes of UTF-8 plus the closing zero, cutting longer text; without a box
    // the zeroed buffer reads as "".
    EM_ASM({ if (Module.sufiaTextBox) stringToUTF8(Module.sufiaTextBox.value(), $0, $1); }, buffer.data(),
           static_cast<int>(buffer.size()));
    return buffer.data();
}

bool PageTextBox::take_enter() {
    return EM_ASM_INT({ return Module.sufiaTextBox && Module.sufiaTextBox.takeEnter() ? 1 : 0; }) != 0;
}

bool PageTextBox::take_escape() {
    // A missing box gives 0, the same answer as no Escape.
    return EM_ASM_INT({ return Module.sufiaTextBox && Module.sufiaTextBox.takeEscape() ? 1 : 0; }) != 0;
}

}  // namespace sufia::web
