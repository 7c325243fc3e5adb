#include "scenes/Registry.h"

#include "engine/Engine.h"
#include "scenes/FrontScenes.h"
#include "scenes/Stage.h"
#include "scenes/WindowDemo.h"

namespace sufia {

void register_scenes(Engine& engine) {
    // Builders join here as each scene is made.
    register_front_scenes(engine);
    register_stage_scenes(engine);
    engine.register_scene("WindowDemo", build_window_demo);
}

}  // namespace sufia
