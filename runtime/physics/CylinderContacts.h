#pragma once
// Contacts between two cylinders (the coins), made cheaper than ODE's general convex test where
// the answer is ODE's own.
//
// ODE meets a pair of cylinders with libccd's portal search and, for parallel pairs, a clip of
// polygons made from sines and cosines: about 0.7 us a pair, three pairs in four of them not
// even touching. Here a pair is first tried on five axes (both faces, both sides towards the
// other, and the two axes' cross): a gap on any of them ends it. Two coins that overlap on all:
// - parallel by ODE's own measure: their contacts are made here from the axis of least overlap,
//   face on face the lens of the two discs (its two corners and its two ends: a coin resting on
//   a coin stands on four points spread over where they overlap), side by side the stretch the
//   two side lines share;
// - tilted, with one coin's lowest rim point in the other's face and further inside its edge
//   than it is deep: the face's normal and that point's depth, which no shorter push beats; a
//   coin on edge stands on both ends of its rim's bottom line;
// - tilted, with one coin's low rim point shallow in the other's face and well inside it by
//   the measure of ODE's search (libccd's portal search): the one point that search ends on;
// - anything else, and anything the above cannot settle, goes to ODE's own test through
//   dCollide. ODE's table of colliders is left as ODE fills it.
// The carpet is the one ODE's test makes, at less cost.

#include <cstdint>

#include <ode/ode.h>

#include "runtime/physics/ContactMath.h"

namespace sufia {

// ODE's collider contract: up to (flags & 0xffff) contacts, skip bytes apart; the normal points
// into a, as ODE's colliders give it. On coins already read (the contact pass reads each coin
// once a pass instead of once a pair).
int collide_cylinder_pair(const contact::Cylinder& a, const contact::Cylinder& b, dGeomID ga, dGeomID gb, int flags,
                          dContactGeom* contacts, int skip);
// The same, reading the geoms.
int collide_cylinders(dGeomID a, dGeomID b, int flags, dContactGeom* contacts, int skip);

// The axis a pair is met along: the one of least overlap among the five.
struct CylinderAxis {
    enum Owner : std::uint8_t { OfA, OfB, Both };
    contact::V n;  // unit, into a
    Owner owner;   // whose face or side it is (Both: the axes' cross)
    bool face;
    double overlap;  // the two extents along it less the centres' distance
};
// False where the two are apart (their bounding spheres, or a gap on one of the axes); else the
// axis of least overlap, the faces given a little preference (a pair resting face on face does
// not flip to a side normal on a tie).
bool least_overlap(const contact::Cylinder& a, const contact::Cylinder& b, CylinderAxis& best);

// ODE's own test treats axes this close as parallel and clips their faces (1 - |cos| below
// 1e-3, about 2.6 degrees); past it, it finds one point.
constexpr double kOdeParallel = 1e-3;
inline bool parallel_by_ode(const contact::Cylinder& a, const contact::Cylinder& b) {
    return 1 - std::fabs(contact::dot(a.a, b.a)) < kOdeParallel;
}

}  // namespace sufia
