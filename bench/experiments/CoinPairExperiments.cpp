#include "bench/experiments/CoinPairExperiments.h"

#include <algorithm>
#include <cmath>
#include <string>

#include "runtime/physics/CylinderBoxContacts.h"
#include "runtime/physics/CylinderContacts.h"

namespace sufia {

using namespace contact;

namespace {

thread_local CoinPairStats counters;

// --- Own: every touching pair by contacts of our own ----------------------------------------
// The game's test (runtime/physics/CylinderContacts.cpp) keeps the parallel pairs' part of this;
// here every kind of feature meets every other.

struct P2 {
    double x = 0, y = 0;
};
P2 operator+(P2 a, P2 b) { return {a.x + b.x, a.y + b.y}; }
P2 operator-(P2 a, P2 b) { return {a.x - b.x, a.y - b.y}; }
P2 operator*(double k, P2 a) { return {k * a.x, k * a.y}; }
double dot(P2 a, P2 b) { return a.x * b.x + a.y * b.y; }
double cross(P2 a, P2 b) { return a.x * b.y - a.y * b.x; }

// A face within 10 degrees of the normal is met as a disc (its points get their own depths,
// so a tilted one still rests on its low side only); a side within 3 degrees as a line.
constexpr double kFaceCos = 0.985;
constexpr double kSideSin = 0.05;

// What a cylinder has nearest the other along the normal, seen in the contact plane.
struct Feature {
    enum Kind { Disc, Line, Point } kind = Point;
    V c, axis;          // disc: centre and face normal; line: middle and direction; point: itself
                        //   and its face's normal
    double size = 0;    // disc radius, half the line's length; a point's face radius
    V face;             // a point's face centre (the point is that face's lowest rim point)
    P2 c2, end0, end1;  // in the plane: centre (disc, point) or the line's ends
};

Feature feature(const Cylinder& k, V m) {
    Feature f;
    const double t = dot(k.a, m);
    const double s = t >= 0 ? 1 : -1;
    if (std::fabs(t) >= kFaceCos) {
        f.kind = Feature::Disc;
        f.c = k.c + (s * k.h) * k.a;
        f.axis = s * k.a;
        f.size = k.r;
        return f;
    }
    const V q = (1.0 / std::sqrt(std::max(1e-300, 1.0 - t * t))) * (m - t * k.a);
    if (std::fabs(t) <= kSideSin) {
        f.kind = Feature::Line;
        f.c = k.c + k.r * q;
        f.axis = k.a;
        f.size = k.h;
        return f;
    }
    f.kind = Feature::Point;
    f.face = k.c + (s * k.h) * k.a;
    f.c = f.face + k.r * q;
    f.axis = s * k.a;
    f.size = k.r;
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
    if (f.kind == Feature::Line) {
        f.end0 = pl.at(f.c - f.size * f.axis);
        f.end1 = pl.at(f.c + f.size * f.axis);
    }
    f.c2 = pl.at(f.c);
}

double line_param(const Feature& f, P2 p) {
    const P2 d = f.end1 - f.end0;
    const double dd = dot(d, d);
    return dd > 1e-18 ? std::clamp(dot(p - f.end0, d) / dd, 0.0, 1.0) : 0.5;
}

// Height over the plane of the face plane through c with normal axis, at a point of the plane.
double face_height(V c, V axis, const Plane& pl, P2 p) {
    const double along = dot(pl.n, axis);
    return std::fabs(along) > 1e-9 ? dot(c - pl.lift(p, 0), axis) / along : pl.height(c);
}

// Height of the feature over the plane at a point of the plane.
double height_at(const Feature& f, const Plane& pl, P2 p) {
    switch (f.kind) {
    case Feature::Disc: return face_height(f.c, f.axis, pl, p);
    case Feature::Line: {
        const double u = line_param(f, p);
        return pl.height(f.c + ((2 * u - 1) * f.size) * f.axis);
    }
    case Feature::Point: break;
    }
    return pl.height(f.c);
}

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

// a is the reference (lying flat in the plane), b the other.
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

void disc_line(const Feature& disc, const Feature& line, Candidates& out) {
    const P2 d = line.end1 - line.end0, f = line.end0 - disc.c2;
    const double aa = dot(d, d), bb = 2 * dot(f, d), cc = dot(f, f) - disc.size * disc.size;
    if (aa < 1e-18) {  // the line seen end on: a point
        if (cc <= 0) out.add(line.end0);
        return;
    }
    const double disc2 = bb * bb - 4 * aa * cc;
    if (disc2 < 0) return;
    const double root = std::sqrt(disc2);
    const double t0 = std::max(0.0, (-bb - root) / (2 * aa)), t1 = std::min(1.0, (-bb + root) / (2 * aa));
    if (t0 > t1) return;
    out.add(line.end0 + t0 * d);
    if (t1 - t0 > 1e-6) out.add(line.end0 + t1 * d);
}

void line_line(const Feature& a, const Feature& b, Candidates& out) {
    const P2 da = a.end1 - a.end0, db = b.end1 - b.end0;
    const double la2 = dot(da, da), lb2 = dot(db, db);
    const double x = cross(da, db);
    if (la2 < 1e-18 || lb2 < 1e-18 || x * x < 0.0025 * la2 * lb2) {
        // Side by side (or seen end on): the stretch of a that b covers.
        if (la2 < 1e-18) {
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

// Where the two features meet, in the plane.
void meet(const Feature& a, const Feature& b, const Plane& pl, Candidates& out) {
    using K = Feature::Kind;
    if (a.kind == K::Disc && b.kind == K::Disc) return disc_disc(a, b, pl, out);
    if (a.kind == K::Disc && b.kind == K::Line) return disc_line(a, b, out);
    if (a.kind == K::Line && b.kind == K::Disc) return disc_line(b, a, out);
    if (a.kind == K::Line && b.kind == K::Line) return line_line(a, b, out);
    const Feature& pt = a.kind == K::Point ? a : b;
    const Feature& other = a.kind == K::Point ? b : a;
    switch (other.kind) {
    case K::Disc: {
        const P2 d = pt.c2 - other.c2;
        if (dot(d, d) <= other.size * other.size) out.add(pt.c2);
        // The reference disc's rim where the tilted face comes down nearest: it may be under
        // that face (a coin leaning over the other's edge).
        if (&other == &a) {
            const P2 t = pt.c2 - pl.at(pt.face);
            const double lt = std::sqrt(dot(t, t));
            if (lt > 1e-9) {
                const P2 q = a.c2 + (a.size / lt) * t;
                const V on_face = pl.lift(q, face_height(pt.face, pt.axis, pl, q));
                if (dot(on_face - pt.face, on_face - pt.face) <= pt.size * pt.size) out.add(q, On::RefRim);
            }
        }
        return;
    }
    case K::Line: {
        // A rim point beyond the ends of a side line passes the coin by (its corner is the
        // nearest place, which ODE's own test finds).
        const P2 d = other.end1 - other.end0;
        const double dd = dot(d, d), t = dd > 1e-18 ? dot(pt.c2 - other.end0, d) / dd : 0.5;
        if (t * t * dd > 1e-4 && (t < 0 || t > 1)) return;
        const P2 q = other.end0 + std::clamp(t, 0.0, 1.0) * d;
        out.add(0.5 * (q + pt.c2));
        return;
    }
    case K::Point: {
        const P2 d = pt.c2 - other.c2;
        if (dot(d, d) <= 1e-4) out.add(0.5 * (pt.c2 + other.c2));
        return;
    }
    }
}

int own_pair(const Cylinder& A, const Cylinder& B, dGeomID ga, dGeomID gb, int flags, dContactGeom* contacts, int skip) {
    const int room = flags & 0xffff;
    if (room < 1) return 0;
    ++counters.tests;
    CylinderAxis axis;
    if (!least_overlap(A, B, axis)) {
        ++counters.separated;
        return 0;
    }

    // The reference is the cylinder whose axis it is; nr runs from it towards the other.
    const bool a_refers = axis.owner != CylinderAxis::OfB;
    const Cylinder& ref = a_refers ? A : B;
    const Cylinder& inc = a_refers ? B : A;
    const V nr = a_refers ? -1.0 * axis.n : axis.n;
    Feature fr = feature(ref, nr), fi = feature(inc, -1.0 * nr);
    const Plane pl = plane_at(fr.c, nr);
    project(fr, pl);
    project(fi, pl);
    // A rim corner against a side, the coins at an angle: the corner's own depth in the other
    // coin, through its side or its face, whichever is less (the side axis alone overstates a
    // corner that has only just cut a face's edge). A corner outside is a rim crossing a rim,
    // which ODE's own test finds.
    if (!axis.face && (fr.kind == Feature::Point || fi.kind == Feature::Point) && std::fabs(dot(A.a, B.a)) < kFaceCos) {
        const bool point_of_ref = fr.kind == Feature::Point;
        const V p = point_of_ref ? fr.c : fi.c;
        const Cylinder& host = point_of_ref ? inc : ref;
        const bool host_is_a = &host == &A;
        const V off = p - host.c;
        const double z = dot(off, host.a);
        const V radial = off - z * host.a;
        const double rho = length(radial);
        const double through_face = host.h - std::fabs(z), through_side = host.r - rho;
        if (through_face > 0 && through_side > 0) {
            const V out = through_face < through_side || rho < 1e-9 ? (z >= 0 ? 1.0 : -1.0) * host.a
                                                                    : (1.0 / rho) * radial;
            const V normal = host_is_a ? -1.0 * out : out;  // into a
            set_contact(contacts, p, normal, std::min(through_face, through_side), ga, gb);
            ++counters.touching;
            return 1;
        }
        ++counters.referred;
        return dCollide(ga, gb, flags, contacts, skip);
    }
    Candidates where;
    meet(fr, fi, pl, where);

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
        const double bottom = on_face ? face_height(fi.kind == Feature::Point ? fi.face : fi.c, fi.axis, pl, p)
                                      : height_at(fi, pl, p);
        double depth = top - bottom;
        if (!(depth > 0)) continue;
        V normal = axis.n;
        if (on_face) {
            const bool both = where.on[i] == On::BothRims;
            normal = both ? blend : on_other;
            depth *= both ? 0.5 * (1 + other_slope) : other_slope;
        }
        // Lone points (a rim on something) take no more than the axis's overlap, which is the
        // depth of the whole pair along the normal.
        if (fr.kind == Feature::Point || fi.kind == Feature::Point) depth = std::min(depth, axis.overlap);
        const V at = pl.lift(p, 0.5 * (top + bottom));
        set_contact(reinterpret_cast<dContactGeom*>(reinterpret_cast<char*>(contacts) + made * skip), at, normal, depth,
                    ga, gb);
        ++made;
    }
    if (made > 0) {
        ++counters.touching;
        return made;
    }
    ++counters.referred;
    return dCollide(ga, gb, flags, contacts, skip);
}

// --- the others -----------------------------------------------------------------------------

// ODE's own test behind the gap test.
int screened_pair(const Cylinder& A, const Cylinder& B, dGeomID ga, dGeomID gb, int flags, dContactGeom* contacts,
                  int skip) {
    if ((flags & 0xffff) < 1) return 0;
    ++counters.tests;
    CylinderAxis axis;
    if (!least_overlap(A, B, axis)) {
        ++counters.separated;
        return 0;
    }
    ++counters.referred;
    return dCollide(ga, gb, flags, contacts, skip);
}

// ODE's own tests alone.
int ode_pair(const Cylinder&, const Cylinder&, dGeomID ga, dGeomID gb, int flags, dContactGeom* contacts, int skip) {
    ++counters.tests;
    ++counters.referred;
    return dCollide(ga, gb, flags, contacts, skip);
}
int ode_box(const Cylinder&, const Block&, dGeomID ga, dGeomID gb, int flags, dContactGeom* contacts, int skip) {
    return dCollide(ga, gb, flags, contacts, skip);
}

// The game's test, counted.
int game_pair(const Cylinder& A, const Cylinder& B, dGeomID ga, dGeomID gb, int flags, dContactGeom* contacts, int skip) {
    ++counters.tests;
    const int n = collide_cylinder_pair(A, B, ga, gb, flags, contacts, skip);
    ++(n > 0 ? counters.touching : counters.separated);
    return n;
}

}  // namespace

bool use_coin_pair_experiment(const char* name, OdeSettings& s) {
    const std::string n = name;
    if (n == "own") s.coin_pairs = &own_pair;
    else if (n == "screened") s.coin_pairs = &screened_pair;
    else if (n == "counted") s.coin_pairs = &game_pair;
    else if (n == "ode") {
        s.coin_pairs = &ode_pair;
        s.coin_boxes = &ode_box;
    } else return false;
    return true;
}

CoinPairStats coin_pair_stats() { return counters; }

}  // namespace sufia
