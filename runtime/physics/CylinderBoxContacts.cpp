#include "runtime/physics/CylinderBoxContacts.h"

#include <cmath>

#include "runtime/physics/ContactMath.h"

namespace sufia {

using namespace contact;

namespace {

// ODE's limit for a cylinder standing square on a face (1 - |cos| of the axes).
constexpr double kSquare = 1e-3;

// A coin whose centre lies beyond one face of the box and whose whole extent across that face
// stays within it meets the box only there: the face's plane is all it can touch. It touches on
// the rim of its end towards the face, at the lowest point and a quarter, a half and three
// quarters round from it, and at the lowest point of its other end, each with its own depth: a
// tilted coin rests on one point, one on edge or against a wall on two, and one pressed deep
// into the face is held by all that went under. along: the centre's offsets on the box's axes.
// Returns -1 where the coin is not so placed (over an edge, or its centre inside the box).
int over_a_face(const Cylinder& k, const Block& box, const double* along, dGeomID ga, dGeomID gb, int room,
                dContactGeom* contacts, int skip) {
    for (int i = 0; i < 3; ++i) {
        if (!(std::fabs(along[i]) > box.e[i])) continue;
        const int j = (i + 1) % 3, l = (i + 2) % 3;
        if (std::fabs(along[j]) + extent(k, box.u[j]) > box.e[j] || std::fabs(along[l]) + extent(k, box.u[l]) > box.e[l])
            return -1;
        const V out = (along[i] >= 0 ? 1.0 : -1.0) * box.u[i];  // the face's normal, into the coin
        const V slope = out - dot(out, k.a) * k.a;              // where the rim rises towards
        const double ls = length(slope);
        const V q0 = ls > 1e-9 ? (-1.0 / ls) * slope : box.u[j];
        const V q1 = cross(k.a, q0);
        const V near = (dot(k.a, out) >= 0 ? -k.h : k.h) * k.a;  // the end towards the face
        const V points[5] = {near + k.r * q0, -1.0 * near + k.r * q0, near + k.r * q1, near - k.r * q0, near - k.r * q1};
        int made = 0;
        for (const V& rim : points) {
            const V p = k.c + rim;
            const double depth = box.e[i] - dot(p - box.c, out);
            if (!(depth > 0) || made >= room) continue;
            set_contact(reinterpret_cast<dContactGeom*>(reinterpret_cast<char*>(contacts) + made * skip), p, out, depth,
                        ga, gb);
            ++made;
        }
        return made;
    }
    return -1;
}

}  // namespace

int collide_cylinder_box(dGeomID ga, dGeomID gb, int flags, dContactGeom* contacts, int skip) {
    return collide_cylinder_box(read_cylinder(ga), read_block(gb), ga, gb, flags, contacts, skip);
}

int collide_cylinder_box(const Cylinder& k, const Block& box, dGeomID ga, dGeomID gb, int flags, dContactGeom* contacts,
                         int skip) {
    const int room = flags & 0xffff;
    if (room < 1) return 0;
    const V c = box.c;
    const V d = k.c - c;  // from the box to the coin
    const V* u = box.u;
    const double* e = box.e;

    // Gaps along the box's axes and along the coin's.
    int square = -1;
    double along[3];
    for (int i = 0; i < 3; ++i) {
        along[i] = dot(d, u[i]);
        if (e[i] + extent(k, u[i]) - std::fabs(along[i]) < 0) return 0;
        if (1 - std::fabs(dot(k.a, u[i])) < kSquare) square = i;
    }
    double box_along_axis = 0;
    for (int i = 0; i < 3; ++i) box_along_axis += e[i] * std::fabs(dot(u[i], k.a));
    if (k.h + box_along_axis - std::fabs(dot(d, k.a)) < 0) return 0;

    // Flat on a face, the whole disc over it: four rim points, each with its own depth.
    if (square >= 0 && room >= 4) {
        const int i = (square + 1) % 3, j = (square + 2) % 3;
        if (std::fabs(along[i]) + k.r <= e[i] && std::fabs(along[j]) + k.r <= e[j] &&
            std::fabs(along[square]) > e[square]) {
            const V out = (along[square] >= 0 ? 1.0 : -1.0) * u[square];  // the face's normal, into the coin
            const V low = (dot(k.a, out) >= 0 ? -k.h : k.h) * k.a;        // the coin's face towards the box
            // The points start at the rim's lowest towards the face, where a coin tilted by a
            // hair rests; fixed directions would miss it and let the coin sink and rock.
            V q0 = u[i];
            const V slope = out - dot(out, k.a) * k.a;
            const double ls = length(slope);
            if (ls > 1e-9) q0 = (-1.0 / ls) * slope;
            const V q1 = cross(k.a, q0);
            int made = 0;
            for (const V& rim : {q0, q1, -1.0 * q0, -1.0 * q1}) {
                const V p = k.c + low + k.r * rim;
                const double depth = e[square] - dot(p - c, out);
                if (!(depth > 0)) continue;
                set_contact(reinterpret_cast<dContactGeom*>(reinterpret_cast<char*>(contacts) + made * skip), p, out,
                            depth, ga, gb);
                ++made;
            }
            return made;
        }
    }
    if (const int made = over_a_face(k, box, along, ga, gb, room, contacts, skip); made >= 0) return made;
    // ODE's own test, through its public dispatch (its table holds ODE's cylinder-box collider).
    return dCollide(ga, gb, flags, contacts, skip);
}

}  // namespace sufia
