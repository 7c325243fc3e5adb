/*
 * Steps through the help pages and redraws the board. on_activate, Nextbots and Prevbots each
 * change Count and then call pageCheck, which derives the buttons and the picture from it.
 */
#include "frontend/info.h"

namespace sufia {

void info::on_activate() {
    Count = 1;
    pageCheck();
}

void info::pageCheck() {
    if (Count > 1) {
        Prevbot.set_active(true);
        Nextbot.set_active(Count < pageCount);
    } else {
        Prevbot.set_active(false);
        Nextbot.set_active(true);
    }
    if (Count >= 0 && static_cast<std::size_t>(Count) < infoImg.size())
        show_texture(infoBoad, infoImg[static_cast<std::size_t>(Count)]);
}

void info::Nextbots() {
    if (Count >= pageCount) return;
    ++Count;
    pageCheck();
}

void info::Prevbots() {
    if (Count < 2) return;
    --Count;
    pageCheck();
}

void info::closed() { object().set_active(false); }

}  // namespace sufia
