#include "scenes/Registry.h"

#include "engine/Engine.h"
#include "scenes/WindowDemo.h"

namespace sufia {

void register_scenes(Engine& engine) {
    // Builders join here as each scene is made.
    engine.register_scene("WindowDemo", build_window_demo);
}

}  // namespace sufia
