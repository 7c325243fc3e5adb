#include "runtime/input/BackKey.h"

#include "platform/Game.h"

namespace sufia {

bool press_back(World& world) {
    // The newest by creation, not by slot: a scene loaded again reuses the slots of the last
    // one in another order, and the stage's own handler would then shadow its exit window's.
    Object newest;
    std::uint64_t newest_serial = 0;
    for (Object o : world.objects()) {
        if (!o.active()) continue;
        const BackKey* key = o.get<BackKey>();
        if (!key || !key->on_back) continue;
        const std::uint64_t serial = world.creation_serial(o);
        if (serial > newest_serial) {
            newest = o;
            newest_serial = serial;
        }
    }
    if (!newest) return false;
    auto fn = newest.get<BackKey>()->on_back;  // a copy: the handler may load a scene or destroy its object
    fn();
    return true;
}

}  // namespace sufia
