/*
 * Gives the object's body a one-time forward shove at start; without a RigidBody nothing happens.
 */
#include "field/powers.h"

namespace sufia {

void powers::start() {
    auto* body = object().get<RigidBody>();
    if (!body) return;
    for (int i = 0; i < kPushes; ++i) body->add_relative_force({0, 0, frame_time() * kScale}, ForceMode::Force);
}

}  // namespace sufia
