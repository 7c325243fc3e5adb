#pragma once
// info: the help board of the menu. It always opens on page 1; the page buttons step through
// pages 1..pageCount and only the buttons that lead somewhere are shown.

#include <cstdint>
#include <vector>

#include "platform/Game.h"

namespace sufia {

class info : public Behaviour<info> {
public:
    Object infoBoad;               // = none; image the page is shown on, set by the scene
    std::vector<Texture> infoImg;  // = {}; element k is page k (element 0 unused), by the scene
    std::int32_t pageCount = 0;    // = 0; number of pages, set by the scene
    Object Nextbot;                // = none; next-page button, set by the scene
    Object Prevbot;                // = none; previous-page button, set by the scene
    std::int32_t Count = 1;        // = 1; the page shown, from 1; reset on every opening

    void on_activate() override;

    void Nextbots();
    void Prevbots();
    void closed();
    void pageCheck();
};

}  // namespace sufia
