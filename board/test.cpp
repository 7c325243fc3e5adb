/*
 * Fixes each axis's direction once at start, then steps the two axes separately towards TG's
 * current place.
 */
#include "board/test.h"

namespace sufia {

void test::start() {
    Moves = false;
    speeds = 1800;
    gui2.set_local_position(gui1.local_position());
    const Vec3 from = gui2.local_position();
    const Vec3 to = TG.local_position();
    Xpos = to.x > from.x;
    Ypos = to.y > from.y;
    Moves = true;
}

void test::update() {
    if (!Moves) return;
    const float step = frame_time() * static_cast<float>(speeds);
    const Vec3 to = TG.local_position();
    Vec3 p = gui2.local_position();
    // The last step may pass TG by less than its own length, which is 30 units at 60 frames a
    // second.
    if (Xpos ? to.x > p.x : to.x < p.x) gui2.set_local_position({p.x + (Xpos ? step : -step), p.y, 0});
    p = gui2.local_position();
    if (Ypos ? to.y > p.y : to.y < p.y) gui2.set_local_position({p.x, p.y + (Ypos ? step : -step), 0});
}

}  // namespace sufia
