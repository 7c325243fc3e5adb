#include "runtime/physics/CylinderContacts.h"

#include <algorithm>
#include <cmath>

namespace sufia {

using namespace contact;

namespace {

// --- the plane of a parallel pair -----------------------------------------------------------

struct P2 {
    double x = 0, y = 0;
};
P2 operator+(P2 a, P2 b) { return {a.x + b.x, a.y + b.y}; }
P2 operator-(P2 a, P2 b) { return {a.x - b.x, a.y - b.y}; }
P2 operator*(double k, P2 a) { return {k * a.x, k * a.y}; }
double dot(P2 a, P2 b) { return a.x * b.x + a.y * b.y; }
double cross(P2 a, P2 b) { return a.x * b.y - a.y * b.x; }

// A face within 10 degrees of the normal is met as a disc (its points get their own depths, so
// a tilted one still rests on its low side only); otherwise the coin offers its side line.
// Two coins parallel by ODE's measure are within 2.6 degrees of each other, so along any of
// their axes both offer the same: two discs (a face's normal) or two lines (a side's).
constexpr double kFaceCos = 0.985;

// What a coin has nearest the other along the normal, seen in the contact plane.
struct Feature {
    bool disc = false;
    V c, axis;          // disc: centre and face normal; line: middle and direction
    double size = 0;    // disc radius, half the line's length
    P2 c2, end0, end1;  // in the plane: the centre, the line's ends
};

Feature feature(const Cylinder& k, V m) {
    Feature f;
    const double t = dot(k.a, m);
    if (std::fabs(t) >= kFaceCos) {
        const double s = t >= 0 ? 1 : -1;
        f.disc = true;
        f.c = k.c + (s * k.h) * k.a;
        f.axis = s * k.a;
        f.size = k.r;
        return f;
    }
    const V q = (1.0 / std::sqrt(std::max(1e-300, 1.0 - t * t))) * (m - t * k.a);
    f.c = k.c + k.r * q;
    f.axis = k.a;
    f.size = k.h;
    return f;
}

// The contact plane: origin, normal (from the reference towards the other) and a basis.
struct Plane {
    V o, n, e1, e2;
    P2 at(V x) const { return {dot(x - o, e1), dot(x - o, e2)}; }
    double height(V x) const { return dot(x - o, n); }
    V lift(P2 p, double hgt) const { return o + p.x * e1 + p.y * e2 + hgt * n; }
};

Plane plane_at(V o, V n) {
    const V helper = std::fabs(n.x) < 0.6 ? V{1, 0, 0} : V{0, 1, 0};
    V e1 = cross(n, helper);
    e1 = (1.0 / length(e1)) * e1;
    return {o, n, e1, cross(n, e1)};
}

void project(Feature& f, const Plane& pl) {
    if (!f.disc) {
        f.end0 = pl.at(f.c - f.size * f.axis);
        f.end1 = pl.at(f.c + f.size * f.axis);
    }
    f.c2 = pl.at(f.c);
}

// Height over the plane of the face plane through c with normal axis, at a point of the plane.
double face_height(V c, V axis, const Plane& pl, P2 p) {
    const double along = dot(pl.n, axis);
    return std::fabs(along) > 1e-9 ? dot(c - pl.lift(p, 0), axis) / along : pl.height(c);
}

// Height of the feature over the plane at a point of the plane.
double height_at(const Feature& f, const Plane& pl, P2 p) {
    if (f.disc) return face_height(f.c, f.axis, pl, p);
    const P2 d = f.end1 - f.end0;
    const double dd = dot(d, d);
    const double u = dd > 1e-18 ? std::clamp(dot(p - f.end0, d) / dd, 0.0, 1.0) : 0.5;
    return pl.height(f.c + ((2 * u - 1) * f.size) * f.axis);
}

// --- where the features meet ----------------------------------------------------------------

// Where a point of two discs lies decides whose face it presses: a rim of one on the other's
// face pushes along that face's normal (a coin leaning over another's edge is pushed off along
// its own face, not sideways along the other's).
enum class On : std::uint8_t { OtherRim, RefRim, BothRims };

struct Candidates {
    P2 p[5];
    On on[5];
    int n = 0;
    void add(P2 q, On where = On::OtherRim) {
        if (n < 5) {
            on[n] = where;
            p[n++] = q;
        }
    }
};

// The rim point of a disc deepest along -n (towards the other side), in the plane; false for a
// disc lying flat in the plane.
bool deepest_rim(const Feature& f, const Plane& pl, P2& out) {
    const V slope = pl.n - dot(pl.n, f.axis) * f.axis;
    const double len = length(slope);
    if (len < 1e-6) return false;
    out = pl.at(f.c - (f.size / len) * slope);
    return true;
}

// Face on face: a is the reference (lying flat in the plane), b the other.
void disc_disc(const Feature& a, const Feature& b, const Plane& pl, Candidates& out) {
    const P2 v = b.c2 - a.c2;
    const double dist = std::sqrt(dot(v, v));
    const double ra = a.size, rb = b.size;
    if (dist >= ra + rb) return;
    // A tilted disc rests on its low rim point: always a candidate where it lies over a, and
    // it sets the directions of the points around a rim, which stay put as the discs slide.
    P2 low;
    const bool tilted = deepest_rim(b, pl, low);
    const bool within = dist + rb <= ra || dist + ra <= rb;
    if (tilted && !(within && rb <= ra) && dot(low - a.c2, low - a.c2) <= ra * ra) out.add(low);
    P2 u = dist > 1e-9 ? (1.0 / dist) * v : P2{1, 0};
    if (within) {  // one disc within the other: the smaller's rim
        const Feature& small = rb <= ra ? b : a;
        const double r = small.size;
        if (tilted) {
            const P2 t = low - b.c2;
            const double lt = std::sqrt(dot(t, t));
            if (lt > 1e-9) u = (1.0 / lt) * t;
        }
        const P2 w{-u.y, u.x};
        for (P2 d : {u, w, -1.0 * u, -1.0 * w}) out.add(small.c2 + r * d, rb <= ra ? On::OtherRim : On::RefRim);
        return;
    }
    const P2 w{-u.y, u.x};
    const double x = (dist * dist + ra * ra - rb * rb) / (2 * dist);
    const double y = std::sqrt(std::max(0.0, ra * ra - x * x));
    out.add(a.c2 + x * u + y * w, On::BothRims);
    out.add(a.c2 + x * u - y * w, On::BothRims);
    out.add(a.c2 + ra * u, On::RefRim);
    out.add(a.c2 + (dist - rb) * u);
}

// Side by side: the stretch of a's side line that b's covers.
void line_line(const Feature& a, const Feature& b, Candidates& out) {
    const P2 da = a.end1 - a.end0, db = b.end1 - b.end0;
    const double la2 = dot(da, da), lb2 = dot(db, db);
    const double x = cross(da, db);
    if (la2 < 1e-18 || lb2 < 1e-18 || x * x < 0.0025 * la2 * lb2) {
        if (la2 < 1e-18) {  // seen end on
            out.add(a.end0);
            return;
        }
        double s0 = dot(b.end0 - a.end0, da) / la2, s1 = dot(b.end1 - a.end0, da) / la2;
        if (s0 > s1) std::swap(s0, s1);
        s0 = std::max(0.0, s0);
        s1 = std::min(1.0, s1);
        if (s0 > s1) return;  // one beyond the other's end: they meet at corners, if at all
        out.add(a.end0 + s0 * da);
        if (s1 - s0 > 1e-6) out.add(a.end0 + s1 * da);
        return;
    }
    const P2 r = b.end0 - a.end0;
    const double s = std::clamp(cross(r, db) / x, 0.0, 1.0), t = std::clamp(cross(r, da) / x, 0.0, 1.0);
    const P2 on_a = a.end0 + s * da, on_b = b.end0 + t * db;
    if (dot(on_a - on_b, on_a - on_b) > 1e-4) return;  // they pass each other by
    out.add(0.5 * (on_a + on_b));
}

// --- the three ways a touching pair is answered ---------------------------------------------

// Two parallel coins met along the axis: each point where their features meet, with its own
// depth. Returns how many were made (none: the caller asks ODE).
int parallel_contacts(const Cylinder& A, const Cylinder& B, const CylinderAxis& axis, dGeomID ga, dGeomID gb, int room,
                      dContactGeom* contacts, int skip) {
    // The reference is the cylinder whose axis it is; nr runs from it towards the other.
    const bool a_refers = axis.owner != CylinderAxis::OfB;
    const Cylinder& ref = a_refers ? A : B;
    const Cylinder& inc = a_refers ? B : A;
    const V nr = a_refers ? -1.0 * axis.n : axis.n;
    Feature fr = feature(ref, nr), fi = feature(inc, -1.0 * nr);
    const Plane pl = plane_at(fr.c, nr);
    project(fr, pl);
    project(fi, pl);
    Candidates where;
    if (fr.disc && fi.disc) disc_disc(fr, fi, pl, where);
    else if (!fr.disc && !fi.disc) line_line(fr, fi, where);

    // Normals into a: the reference's face (the axis), or the other disc's face.
    const V on_other = a_refers ? fi.axis : -1.0 * fi.axis;
    const double other_slope = std::fabs(dot(nr, fi.axis));
    V blend = axis.n + on_other;
    blend = (1.0 / std::max(1e-12, length(blend))) * blend;
    int made = 0;
    for (int i = 0; i < where.n && made < room; ++i) {
        const P2 p = where.p[i];
        const bool on_face = where.on[i] != On::OtherRim;
        const double top = height_at(fr, pl, p);
        const double bottom = on_face ? face_height(fi.c, fi.axis, pl, p) : height_at(fi, pl, p);
        double depth = top - bottom;
        if (!(depth > 0)) continue;
        V normal = axis.n;
        if (on_face) {
            const bool both = where.on[i] == On::BothRims;
            normal = both ? blend : on_other;
            depth *= both ? 0.5 * (1 + other_slope) : other_slope;
        }
        const V at = pl.lift(p, 0.5 * (top + bottom));
        set_contact(reinterpret_cast<dContactGeom*>(reinterpret_cast<char*>(contacts) + made * skip), at, normal, depth,
                    ga, gb);
        ++made;
    }
    return made;
}

// A coin's rim point farthest along d (ODE's cylinder support: on the face towards d).
V farthest(const Cylinder& k, V d) {
    const double along = dot(d, k.a);
    V p = k.c + (along > 0 ? k.h : -k.h) * k.a;
    const V across = d - along * k.a;
    const double len = length(across);
    if (len > 1e-12) p = p + (k.r / len) * across;
    return p;
}

// How far inside the other coin's face the shortcut below must stay, and how deep it may be:
// a coin sunk further into another is where the search's answer wanders off the face.
constexpr double kSearchMargin = 0.05;
constexpr double kSearchDepth = 0.03;

// The point ODE's own test (libccd's portal search on the two coins' Minkowski difference)
// finds for a tilted coin whose lowest rim point dips into the other's face. Its search runs
// along the ray from the difference of the centres through the origin; where that ray and the
// origin's nearest point both meet the flat part of the difference (the other's face shifted by
// the rim point) well inside its edge, it ends on that face: the normal is the face's, the depth
// the rim point's, and the place the rim point moved towards its own centre by the ray's share.
// On the game's carpet that held for two in five of the tilted pairs, agreeing with ODE's test
// (within 1e-6 of the normal and 1e-5 of the depth) 987 times in 1,000; rim_on_face below now
// settles nearly all of those first, and this the few left where that search still ends on the face.
// Returns false where it cannot tell (ODE's test decides).
bool where_odes_search_ends(const Cylinder& A, const Cylinder& B, dGeomID ga, dGeomID gb, dContactGeom* contact) {
    int found = 0;
    V normal, at;
    double depth = 0;
    for (int w = 0; w < 2; ++w) {
        const Cylinder& face = w ? A : B;
        const Cylinder& rim = w ? B : A;
        const V n = (dot(rim.c - face.c, face.a) >= 0 ? 1.0 : -1.0) * face.a;  // the face, towards the rim
        const V q = farthest(rim, -1.0 * n);
        const double d = dot(face.c + face.h * n - q, n);
        if (!(d > 0) || d > kSearchDepth) continue;
        // In the difference rim - face: the flat disc q - (the face), facing -n.
        const V centre = q - (face.c + face.h * n);
        const V v0 = rim.c - face.c;
        const double s0 = dot(v0 - centre, -1.0 * n);  // below zero: v0 is inside
        if (!(s0 < -d)) continue;
        const double share = d / -s0;
        const V exit = (-share / (1 - share)) * v0 - centre;  // where the ray leaves, from the disc's centre
        const V nearest = -d * n - centre;                    // the origin's nearest point on the plane
        const double reach = face.r - kSearchMargin;
        if (length(exit - dot(exit, n) * n) > reach || length(nearest - dot(nearest, n) * n) > reach) continue;
        ++found;
        normal = w ? -1.0 * n : n;
        depth = d;
        at = q + share * (rim.c - q);
    }
    if (found != 1) return false;
    set_contact(contact, at, normal, depth, ga, gb);
    return true;
}

// A tilted coin whose rim dips into the other's face, its lowest rim point over that face: every
// point of the tilted coin below the face's plane lies within that point's depth, so a push off
// the face by the depth parts the pair; and where the point lies further inside the face's edge
// than under the face (and no deeper than half the face coin), it is nearest the face, so no
// shorter push parts them: the pair's depth and normal are the face's, whatever axis the pair
// overlaps least on. Nearer the edge (the rim may meet the face's rim as well) or beside the
// face the pair is not so placed.
constexpr double kRimMargin = 0.005;

// The contacts of rim on face, `face` the face's coin: the rim's lowest point, and the lowest of
// its other end where that dips in too (a coin on edge stands on both ends of its rim's bottom
// line, not on one corner), each with its own depth, halfway between the rim and the face.
// Returns 0 where the rim is not so placed.
int rim_on_face(const Cylinder& face, const Cylinder& rim, bool face_is_a, dGeomID ga, dGeomID gb, int room,
                dContactGeom* contacts, int skip) {
    const V n = (dot(rim.c - face.c, face.a) >= 0 ? 1.0 : -1.0) * face.a;  // the face, towards the rim
    const V top = face.c + face.h * n;
    const double t = dot(rim.a, n);
    const V end = (t > 0 ? -rim.h : rim.h) * rim.a;  // the rim's end towards the face
    const V across = t * rim.a - n;                  // down the rim's slope
    const double len = length(across);
    if (len < 1e-9) return 0;
    const V low = rim.c + (rim.r / len) * across;
    const V normal = face_is_a ? -1.0 * n : n;  // into a
    int made = 0;
    for (const V& q : {low + end, low - end}) {
        const double d = dot(top - q, n);
        if (!(d > 0)) continue;
        const V off = (q - face.c) - dot(q - face.c, n) * n;
        if (d > face.h || length(off) > face.r - d - kRimMargin) return 0;
        if (made >= room) break;
        set_contact(reinterpret_cast<dContactGeom*>(reinterpret_cast<char*>(contacts) + made * skip), q + (0.5 * d) * n,
                    normal, d, ga, gb);
        ++made;
    }
    return made;
}

// Rim on face either way round, the face of the axis of least overlap first.
int tilted_contacts(const Cylinder& A, const Cylinder& B, const CylinderAxis& axis, dGeomID ga, dGeomID gb, int room,
                    dContactGeom* contacts, int skip) {
    const bool b_first = axis.owner == CylinderAxis::OfB;
    for (int w = 0; w < 2; ++w) {
        const bool a_face = (w == 0) != b_first;
        const int made = a_face ? rim_on_face(A, B, true, ga, gb, room, contacts, skip)
                                : rim_on_face(B, A, false, ga, gb, room, contacts, skip);
        if (made > 0) return made;
    }
    return 0;
}

// ODE's own test, through its public dispatch (its table holds ODE's cylinder collider).
int ode_pair(dGeomID ga, dGeomID gb, int flags, dContactGeom* contacts, int skip) {
    return dCollide(ga, gb, flags, contacts, skip);
}

}  // namespace

// --- the pair test --------------------------------------------------------------------------

bool least_overlap(const Cylinder& A, const Cylinder& B, CylinderAxis& best) {
    const V d = A.c - B.c;  // from b to a: every axis below is turned to point into a
    const double reach = std::sqrt(A.r * A.r + A.h * A.h) + std::sqrt(B.r * B.r + B.h * B.h);
    if (dot(d, d) > reach * reach) return false;

    // Each axis with its overlap; a gap on any ends the pair, and so does mere touching (rims
    // meeting exactly make a contact of no depth, whose plane the contacts cannot be built in).
    // Faces first: they end most pairs.
    using Owner = CylinderAxis::Owner;
    CylinderAxis axes[5];
    int count = 0;
    const double t = dot(A.a, B.a), s = std::sqrt(std::max(0.0, 1.0 - t * t));
    auto add = [&](V n, Owner owner, bool face, double overlap) {
        if (dot(n, d) < 0) n = -1.0 * n;
        axes[count++] = {n, owner, face, overlap};
        return overlap > 0;
    };
    auto side = [&](const Cylinder& k, Owner owner) {
        const V w = d - dot(d, k.a) * k.a;
        const double len = length(w);
        if (len < 1e-9) return true;
        const V n = (1.0 / len) * w;
        return add(n, owner, false, extent(A, n) + extent(B, n) - len);
    };
    bool overlapping = add(A.a, CylinderAxis::OfA, true, A.h + B.h * std::fabs(t) + B.r * s - std::fabs(dot(d, A.a))) &&
                       add(B.a, CylinderAxis::OfB, true, B.h + A.h * std::fabs(t) + A.r * s - std::fabs(dot(d, B.a))) &&
                       side(A, CylinderAxis::OfA) && side(B, CylinderAxis::OfB);
    if (overlapping && s > 0.2) {
        const V n = (1.0 / s) * cross(A.a, B.a);
        overlapping = add(n, CylinderAxis::Both, false, A.r + B.r - std::fabs(dot(d, n)));
    }
    if (!overlapping) return false;
    int pick = 0;
    double pick_score = 0;
    for (int i = 0; i < count; ++i) {
        const double score = axes[i].face ? axes[i].overlap : 1.05 * axes[i].overlap + 1e-4;
        if (i == 0 || score < pick_score) {
            pick = i;
            pick_score = score;
        }
    }
    best = axes[pick];
    return true;
}

int collide_cylinder_pair(const Cylinder& A, const Cylinder& B, dGeomID ga, dGeomID gb, int flags,
                          dContactGeom* contacts, int skip) {
    const int room = flags & 0xffff;
    if (room < 1) return 0;
    CylinderAxis axis;
    if (!least_overlap(A, B, axis)) return 0;
    if (!parallel_by_ode(A, B)) {
        if (const int made = tilted_contacts(A, B, axis, ga, gb, room, contacts, skip); made > 0) return made;
        if (where_odes_search_ends(A, B, ga, gb, contacts)) return 1;
        return ode_pair(ga, gb, flags, contacts, skip);
    }
    const int made = parallel_contacts(A, B, axis, ga, gb, room, contacts, skip);
    return made > 0 ? made : ode_pair(ga, gb, flags, contacts, skip);
}

int collide_cylinders(dGeomID a, dGeomID b, int flags, dContactGeom* contacts, int skip) {
    return collide_cylinder_pair(read_cylinder(a), read_cylinder(b), a, b, flags, contacts, skip);
}

}  // namespace sufia
