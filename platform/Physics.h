#pragma once
// Rigid bodies and trigger volumes as the game sees them. The physics backend (ODE in the
// window and headless game, none in unit tests) simulates them in fixed steps; a body entering
// a trigger volume is reported to every component on the volume's object (on_trigger_enter)
// after the step, in a deterministic order.

#include <cstdint>

#include "platform/Component.h"

namespace sufia {

enum class ForceMode { Force, Impulse };
enum class Shape { Box, Cylinder, Sphere };

class RigidBody : public Behaviour<RigidBody> {
public:
    Shape shape = Shape::Cylinder;  // = cylinder; coins are thin cylinders about local y
    Vec3 size{1, 0.16f, 1};         // = coin; box: full extents; cylinder: diameter, height
    float mass = 1.f;               // = 1
    bool kinematic = false;         // = false; moved by its transform, not by forces
    float friction = 0.5f;          // = 0.5
    float restitution = 0.1f;       // = 0.1

    // Adds a force along the body's own axes. Force acts over the coming physics step (its
    // effect depends on mass and step); Impulse changes velocity at once.
    void add_relative_force(Vec3 local, ForceMode mode = ForceMode::Force);

    // Engine side: the backend's body id (0 = none yet) and forces gathered this frame.
    std::uint32_t body_id = 0;
    Vec3 pending_force;    // world frame, Force mode
    Vec3 pending_impulse;  // world frame
};

// Marks an object as a trigger volume of the given box size (full extents, local axes).
class TriggerVolume : public Behaviour<TriggerVolume> {
public:
    Vec3 size{1, 1, 1};  // = unit box; set by the scene
    std::uint32_t body_id = 0;
};

}  // namespace sufia
