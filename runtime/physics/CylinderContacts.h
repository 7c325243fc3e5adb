#pragma once
// Contacts between two cylinders (the coins), in place of ODE's general convex test.
//
// ODE meets a pair of cylinders with libccd's iterative search and, for flat pairs, a clip of
// polygons made from sines and cosines: about 0.7 us a pair, three pairs in four of them not
// even touching, and on a carpet of coins that was most of a step. Here a pair is first tried
// on five axes (both faces, both sides towards the other, and the two axes' cross): a gap on any
// of them ends it. Otherwise the axis of least overlap is the normal, each cylinder offers what
// it has nearest the other along it (a face, a side line or a rim point), and the contact
// points are where the two meet, each with its own depth:
// - face on face: the lens of the two discs, its two corners and its two ends (a coin resting
//   on a coin stands on four points spread over where they overlap, and rests);
// - a side line on a face: the line clipped to the disc (a coin on edge stands on two points);
// - side by side: the stretch the two side lines share;
// - a rim point: one point.
// Configurations this cannot settle (no point of the chosen features overlaps) go to ODE's own
// test, which stays the reference.

#include <cstdint>

#include <ode/ode.h>

#include "runtime/physics/ContactMath.h"

namespace sufia {

// ODE's collider signature: up to (flags & 0xffff) contacts, skip bytes apart; the normal points
// into a, as ODE's colliders give it.
int collide_cylinders(dGeomID a, dGeomID b, int flags, dContactGeom* contacts, int skip);
// Only the gap test above; a pair with no gap goes to ODE's own test, whose contacts it keeps.
// Two coins in three that share a box in the broad phase are apart, and the gap test ends them
// in a fraction of the time ODE's takes.
int screened_cylinders(dGeomID a, dGeomID b, int flags, dContactGeom* contacts, int skip);
// Screened, and the contacts of two coins whose axes are parallel by ODE's own measure made
// here (the lens in place of ODE's clip of polygons), and so is the one point ODE's test finds for
// a tilted coin whose low rim point dips into the other's face, well inside it and shallow (its
// search then ends on that face); other pairs go to ODE's test. The carpet is the one ODE's test
// makes, at less cost.
int parallel_cylinders(dGeomID a, dGeomID b, int flags, dContactGeom* contacts, int skip);

enum class CylinderPairs { Ode, Screened, Parallel, Own };

// The chosen test (not Ode) on cylinders already read (the contact pass reads each coin once a
// pass instead of once a pair).
int collide_cylinder_pair(CylinderPairs test, const contact::Cylinder& a, const contact::Cylinder& b, dGeomID ga,
                          dGeomID gb, int flags, dContactGeom* contacts, int skip);

// Puts the chosen test in ODE's table for cylinder pairs; call after every dInitODE2 (ODE fills
// its table again when it is initialised after a close). The table is the process's: worlds
// alive together share it.
void install_cylinder_contacts(CylinderPairs test);

// What the test did on this thread since it started (for the benchmarks).
struct CylinderPairStats {
    std::int64_t tests = 0;      // pairs given to it
    std::int64_t separated = 0;  // ended by a gap on an axis or the bounding spheres
    std::int64_t touching = 0;   // contacts made here
    std::int64_t referred = 0;   // handed to ODE's own test (all with no gap, when screened)
};
CylinderPairStats cylinder_pair_stats();

}  // namespace sufia
