#pragma once
// Double-precision 3-vectors for the contact tests (ODE's dReal is double here).

#include <algorithm>
#include <cmath>

#include <ode/ode.h>

namespace sufia::contact {

struct V {
    double x = 0, y = 0, z = 0;
};
inline V operator+(V a, V b) { return {a.x + b.x, a.y + b.y, a.z + b.z}; }
inline V operator-(V a, V b) { return {a.x - b.x, a.y - b.y, a.z - b.z}; }
inline V operator*(double k, V a) { return {k * a.x, k * a.y, k * a.z}; }
inline double dot(V a, V b) { return a.x * b.x + a.y * b.y + a.z * b.z; }
inline V cross(V a, V b) { return {a.y * b.z - a.z * b.y, a.z * b.x - a.x * b.z, a.x * b.y - a.y * b.x}; }
inline double length(V a) { return std::sqrt(dot(a, a)); }

inline V column(const dReal* m, int i) { return {m[i], m[4 + i], m[8 + i]}; }  // an axis of an ODE rotation
inline V point(const dReal* p) { return {p[0], p[1], p[2]}; }

inline void set_contact(dContactGeom* c, V at, V normal, double depth, dGeomID g1, dGeomID g2) {
    c->pos[0] = at.x;
    c->pos[1] = at.y;
    c->pos[2] = at.z;
    c->normal[0] = normal.x;
    c->normal[1] = normal.y;
    c->normal[2] = normal.z;
    c->depth = depth;
    c->g1 = g1;
    c->g2 = g2;
    c->side1 = c->side2 = -1;
}

// An ODE cylinder, axis along its body's z.
struct Cylinder {
    V c, a;               // centre, unit axis
    double r = 0, h = 0;  // radius, half length
};

inline Cylinder read_cylinder(dGeomID g) {
    dReal radius = 0, len = 0;
    dGeomCylinderGetParams(g, &radius, &len);
    return {point(dGeomGetPosition(g)), column(dGeomGetRotation(g), 2), radius, 0.5 * len};
}

// An ODE box: centre, axes and half extents.
struct Block {
    V c, u[3];
    double e[3] = {};
};

inline Block read_block(dGeomID g) {
    dVector3 lengths;
    dGeomBoxGetLengths(g, lengths);
    const dReal* m = dGeomGetRotation(g);
    return {point(dGeomGetPosition(g)),
            {column(m, 0), column(m, 1), column(m, 2)},
            {0.5 * lengths[0], 0.5 * lengths[1], 0.5 * lengths[2]}};
}

// Half the cylinder's extent along unit n.
inline double extent(const Cylinder& k, V n) {
    const double t = std::fabs(dot(k.a, n));
    return k.h * t + k.r * std::sqrt(std::max(0.0, 1.0 - t * t));
}

}  // namespace sufia::contact
