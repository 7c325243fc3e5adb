#include "scenes/Registry.h"

#include "engine/Engine.h"
#include "scenes/FrontScenes.h"

namespace sufia {

void register_scenes(Engine& engine) {
    // Builders join here as each scene is made.
    (void)engine;
    register_front_scenes(engine);
}

}  // namespace sufia
