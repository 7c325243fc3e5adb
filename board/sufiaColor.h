#pragma once
// sufiaColor: the colour number a sphere object shows. The board writes it whenever it
// repaints a cell at rest; the burst reads it to show the same colour.

#include <cstdint>

#include "platform/Game.h"

namespace sufia {

class sufiaColor : public Behaviour<sufiaColor> {
public:
    std::int32_t colors = 0;  // = 0 when its scene starts; written by the board (paint)

    // Sets the colour shown. The board paints its spheres in its own start step, which may
    // run before or after this component's; a paint is never undone by the start-time reset.
    void paint(std::int32_t c) {
        colors = c;
        painted_ = true;
    }
    void start() override;

private:
    bool painted_ = false;
};

}  // namespace sufia
