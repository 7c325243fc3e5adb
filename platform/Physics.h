#pragma once
// Rigid bodies and trigger volumes as the game sees them. The physics backend (ODE in the
// window and headless game, none in unit tests) simulates them in fixed steps; a body entering
// a trigger volume is reported to every component on the volume's object (on_trigger_enter)
// after the step, in a deterministic order.
//
// Kinds of body: dynamic (moved by gravity, contacts and forces; its pose is written back to
// its object after every step), kinematic (follows its object's transform, pushing dynamic
// bodies as it goes: the pusher, moving gates) and static (fixed scenery with no mass: floor,
// walls; it follows its object too if the scene moves it, but pushes nothing). Sizes are in
// world units; the object's scale does not change them. Shape, size, mass, kind, friction,
// restitution and damping are read when the body joins the simulation (the first step after it
// is attached). A body whose object is inactive leaves the simulation until the object is
// active again.

#include <cstdint>

#include "platform/Component.h"

namespace sufia {

enum class ForceMode { Force, Impulse };
enum class Shape { Box, Cylinder, Sphere };

class RigidBody : public Behaviour<RigidBody> {
public:
    Shape shape = Shape::Cylinder;  // = cylinder; coins are thin cylinders about local y, so a
                                    //   coin with no rotation lies flat and its forward (local z)
                                    //   points along the floor
    Vec3 size{1, 0.16f, 1};         // = coin; box: full extents; cylinder: diameter (x), height
                                    //   (y); sphere: diameter (x)
    float mass = 1.f;               // = 1
    bool kinematic = false;         // = false; moved by its transform, not by forces
    bool is_static = false;         // = false; fixed scenery with no body (floor, walls)
    float friction = 0.5f;          // = 0.5; combined with the other body's as sqrt(a * b)
    float restitution = 0.1f;       // = 0.1; the larger of the two bodies' is used
    float linear_damping = 0.05f;   // = 0.05; fraction of linear speed lost per second
    float angular_damping = 0.6f;   // = 0.6; fraction of spin lost per second

    // Adds a force along the body's own axes. Force acts over the coming physics step (its
    // effect depends on mass and step); Impulse changes velocity at once.
    void add_relative_force(Vec3 local, ForceMode mode = ForceMode::Force);

    // Engine side: the backend's body id (0 = none yet) and forces gathered this frame.
    std::uint32_t body_id = 0;
    Vec3 pending_force;    // world frame, Force mode
    Vec3 pending_impulse;  // world frame
};

// Marks an object as a trigger volume of the given box size (full extents, local axes). It
// reports each dynamic body once per entry: a body that stays inside is not reported again,
// one that leaves and comes back is. A volume made active reports the bodies already inside.
class TriggerVolume : public Behaviour<TriggerVolume> {
public:
    Vec3 size{1, 1, 1};  // = unit box; set by the scene
    std::uint32_t body_id = 0;
};

}  // namespace sufia
