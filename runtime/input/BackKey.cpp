#include "runtime/input/BackKey.h"

#include "platform/Game.h"

namespace sufia {

bool press_back(World& world) {
    const std::vector<Object> all = world.objects();
    for (auto it = all.rbegin(); it != all.rend(); ++it) {
        if (!it->active()) continue;
        const BackKey* key = it->get<BackKey>();
        if (!key || !key->on_back) continue;
        auto fn = key->on_back;  // a copy: the handler may load a scene or destroy its object
        fn();
        return true;
    }
    return false;
}

}  // namespace sufia
