#include "scenes/Registry.h"

#include "engine/Engine.h"
#include "scenes/FrontScenes.h"
#include "scenes/Stage.h"

namespace sufia {

void register_scenes(Engine& engine) {
    // Builders join here as each scene is made.
    (void)engine;
    register_front_scenes(engine);
    register_stage_scenes(engine);
}

}  // namespace sufia
