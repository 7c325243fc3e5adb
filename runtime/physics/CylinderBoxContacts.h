#pragma once
// Contacts between a cylinder (a coin) and a box (the floor, the pusher, the walls), in front of
// ODE's own test: a gap along one of the box's axes or the coin's ends the pair; a coin lying
// flat within a face's rectangle stands on four points of its rim; a coin beyond one face and
// within its rectangle otherwise (tilted on the floor, against the pusher's front or a wall)
// touches on its lowest rim point of each end. Everything else (a coin over a box's edge, its
// centre inside the box) goes to ODE's own test through dCollide.

#include <ode/ode.h>

#include "runtime/physics/ContactMath.h"

namespace sufia {

// ODE's collider signature, a the cylinder and b the box; the normal points into a.
int collide_cylinder_box(dGeomID a, dGeomID b, int flags, dContactGeom* contacts, int skip);
// The same on shapes already read (the contact pass reads each geom once a pass).
int collide_cylinder_box(const contact::Cylinder& k, const contact::Block& box, dGeomID a, dGeomID b, int flags,
                         dContactGeom* contacts, int skip);

}  // namespace sufia
