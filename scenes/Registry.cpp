#include "scenes/Registry.h"

#include "engine/Engine.h"

namespace sufia {

void register_scenes(Engine& engine) {
    // Builders join here as each scene is made.
    (void)engine;
}

}  // namespace sufia
