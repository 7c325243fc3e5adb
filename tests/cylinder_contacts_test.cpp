// The coins' pair test: the contacts a resting coin stands on, the normals and depths of the
// usual ways two coins meet, no contact where they are apart, and agreement with ODE's own
// (libccd) test, reached through dCollide, over clouds of random close pairs. The shortcuts of
// the test give ODE's answers: were a new ODE to answer otherwise, the clouds say so.

#include <gtest/gtest.h>

#include <cmath>
#include <random>
#include <vector>

#include <ode/ode.h>

#include "runtime/physics/CylinderBoxContacts.h"
#include "runtime/physics/CylinderContacts.h"

namespace sufia {
namespace {

constexpr double kR = 0.5, kLen = 0.16;  // the game's coin

struct Pose {
    double x, y, z;
    double tilt_deg = 0, yaw_deg = 0;  // the coin's face normal leans from +y by tilt, towards yaw
};

class CylinderContactsTest : public ::testing::Test {
protected:
    static void SetUpTestSuite() { dInitODE2(0); }
    static void TearDownTestSuite() { dCloseODE(); }
    void SetUp() override {
        a_ = dCreateCylinder(nullptr, kR, kLen);
        b_ = dCreateCylinder(nullptr, kR, kLen);
    }
    void TearDown() override {
        dGeomDestroy(a_);
        dGeomDestroy(b_);
    }
    // ODE's cylinder axis is its z; the coin's face normal is turned to the pose's direction.
    static void place(dGeomID g, const Pose& p) {
        const double t = p.tilt_deg * M_PI / 180, w = p.yaw_deg * M_PI / 180;
        const double n[3] = {std::sin(t) * std::cos(w), std::cos(t), std::sin(t) * std::sin(w)};
        dMatrix3 r;
        dRFromZAxis(r, n[0], n[1], n[2]);
        dGeomSetPosition(g, p.x, p.y, p.z);
        dGeomSetRotation(g, r);
    }
    std::vector<dContactGeom> contacts(dColliderFn* test, const Pose& pa, const Pose& pb) {
        place(a_, pa);
        place(b_, pb);
        dContactGeom c[8];
        const int n = test(a_, b_, 8, c, sizeof(dContactGeom));
        return {c, c + n};
    }
    std::vector<dContactGeom> ours(const Pose& pa, const Pose& pb) { return contacts(&collide_cylinders, pa, pb); }
    std::vector<dContactGeom> odes(const Pose& pa, const Pose& pb) { return contacts(&dCollide, pa, pb); }
    // How far a point lies outside a cylinder (0 inside).
    static double outside(dGeomID g, const dReal* p) {
        const dReal* c = dGeomGetPosition(g);
        const dReal* m = dGeomGetRotation(g);
        const double d[3] = {p[0] - c[0], p[1] - c[1], p[2] - c[2]};
        const double along = d[0] * m[2] + d[1] * m[6] + d[2] * m[10];
        const double radial = std::sqrt(std::max(0.0, d[0] * d[0] + d[1] * d[1] + d[2] * d[2] - along * along));
        return std::hypot(std::max(0.0, std::fabs(along) - 0.5 * kLen), std::max(0.0, radial - kR));
    }
    dGeomID a_ = nullptr, b_ = nullptr;
};

double deepest(const std::vector<dContactGeom>& cs) {
    double d = 0;
    for (const dContactGeom& c : cs) d = std::max(d, static_cast<double>(c.depth));
    return d;
}

TEST_F(CylinderContactsTest, TheWaysTwoCoinsMeet) {
    struct Case {
        const char* what;
        Pose a, b;
        int least, most;    // contacts
        double nx, ny, nz;  // the normal into a
        double depth;       // the deepest contact
    };
    const Case cases[] = {
        {"a flat on b, 0.01 deep", {0, 0.15, 0}, {0, 0, 0}, 4, 4, 0, 1, 0, 0.01},
        {"a flat on b, half over its edge", {0.6, 0.155, 0.1}, {0, 0, 0}, 4, 4, 0, 1, 0, 0.005},
        {"b on a's top, seen from a", {0, 0, 0}, {0.2, 0.152, 0}, 4, 4, 0, -1, 0, 0.008},
        {"side by side, rims 0.02 into each other", {0.98, 0, 0}, {0, 0, 0}, 2, 2, 1, 0, 0, 0.02},
        {"a on edge standing on b: both ends of its bottom line", {0, 0.08 + 0.5 - 0.01, 0, 90, 0}, {0, 0, 0}, 2, 2, 0, 1, 0, 0.01},
        {"a leaning 20 degrees, its low rim on b",
         {0, 0.08 + 0.5 * std::sin(20 * M_PI / 180) + 0.08 * std::cos(20 * M_PI / 180) - 0.005, 0, 20, 0},
         {0, 0, 0},
         1,
         2,
         0,
         1,
         0,
         0.005},
        {"a leaning 20 degrees, its low rim 0.05 into b",
         {-0.1, 0.08 + 0.5 * std::sin(20 * M_PI / 180) + 0.08 * std::cos(20 * M_PI / 180) - 0.05, 0, 20, 0},
         {0, 0, 0},
         1,
         1,
         0,
         1,
         0,
         0.05},
    };
    for (const Case& k : cases) {
        SCOPED_TRACE(k.what);
        const auto cs = ours(k.a, k.b);
        ASSERT_GE(static_cast<int>(cs.size()), k.least);
        EXPECT_LE(static_cast<int>(cs.size()), k.most);
        for (const dContactGeom& c : cs) {
            EXPECT_GT(c.normal[0] * k.nx + c.normal[1] * k.ny + c.normal[2] * k.nz, 0.99);
            EXPECT_LE(outside(a_, c.pos), 0.01);
            EXPECT_LE(outside(b_, c.pos), 0.01);
        }
        EXPECT_NEAR(deepest(cs), k.depth, 0.002);
    }
}

TEST_F(CylinderContactsTest, ACoinLeaningOverAnothersEdgeIsPushedAlongItsOwnFace) {
    // a leans 8 degrees down towards -x, its face resting on b's rim at x = 0.5.
    const double t = 8 * M_PI / 180;
    const auto cs = ours({0.9, 0.1, 0, 8, 0}, {0, 0, 0});
    ASSERT_FALSE(cs.empty());
    bool along_face = false;
    for (const dContactGeom& c : cs)
        along_face |= std::fabs(c.normal[0] - std::sin(t)) < 0.02 && std::fabs(c.normal[1] - std::cos(t)) < 0.02;
    EXPECT_TRUE(along_face);
}

TEST_F(CylinderContactsTest, CoinsApartHaveNoContact) {
    const Pose b{0, 0, 0};
    for (const Pose& a : {Pose{0, 0.17, 0}, Pose{1.01, 0, 0}, Pose{0.75, 0.17, 0.75}, Pose{0, 0.6, 0, 90, 0},
                          Pose{1.2, 0.2, 0, 45, 180}})
        EXPECT_TRUE(ours(a, b).empty()) << a.x << " " << a.y << " " << a.z;
}

TEST_F(CylinderContactsTest, AgreesWithOdesOwnTestOnRandomClosePairs) {
    std::mt19937 rng(7);
    std::uniform_real_distribution<double> u(-1, 1), tilt(0, 90), yaw(0, 360);
    int compared = 0, missed = 0, phantom = 0;
    for (int i = 0; i < 4000; ++i) {
        const Pose a{0.9 * u(rng), 0.35 * u(rng), 0.9 * u(rng), i % 2 ? tilt(rng) : 5 * std::fabs(u(rng)), yaw(rng)};
        const Pose b{0, 0, 0, i % 3 ? tilt(rng) : 0, yaw(rng)};
        const auto ref = odes(a, b);
        const auto mine = ours(a, b);
        // Within both coins wherever they touch as coins do (no deeper than a coin's thickness
        // in one step's fall); a coin cut through the middle has no such place.
        if (deepest(ref) < 0.1)
            for (const dContactGeom& c : mine) {
                ASSERT_LE(outside(a_, c.pos), 0.03) << "pair " << i;
                ASSERT_LE(outside(b_, c.pos), 0.03) << "pair " << i;
            }
        const double theirs = deepest(ref);
        if (theirs > 0.02) {
            ++compared;
            missed += mine.empty();
        }
        phantom += !mine.empty() && ref.empty() && deepest(mine) > 0.02;
    }
    EXPECT_GT(compared, 300);
    EXPECT_EQ(missed, 0) << "of " << compared;
    EXPECT_LE(phantom, compared / 100) << "of " << compared;
}

// The test (parallel pairs and a tilted coin's rim on a face made here, the rest ODE's) meets
// coins leaning on a coin lying about flat, the pairs a carpet of coins is made of, as ODE's own
// test does: the same normal and depth on nearly all tilted pairs, every point inside both
// coins, and where the two differ (ODE's search ending off the face the rim is in), no deeper
// than ODE's answer: the face is the shorter way out.
TEST_F(CylinderContactsTest, TheDefaultTestFindsWhatOdesOwnFindsOnLeaningCoins) {
    std::mt19937 rng(3);
    std::uniform_real_distribution<double> u(-1, 1), tilt(3, 30), yaw(0, 360);
    int found = 0, agreed = 0, tilted = 0, deeper = 0;
    for (int i = 0; i < 6000; ++i) {
        const Pose a{0.9 * u(rng), 0.12 + 0.1 * u(rng), 0.9 * u(rng), tilt(rng), yaw(rng)};
        const Pose b{0, 0, 0, 2 * std::fabs(u(rng)), yaw(rng)};
        const auto ref = odes(a, b);
        const auto mine = ours(a, b);
        if (ref.empty()) {
            EXPECT_LT(deepest(mine), 1e-3) << "pair " << i;
            continue;
        }
        ASSERT_FALSE(mine.empty()) << "pair " << i;
        ++found;
        if (ref.size() != 1) continue;  // parallel by ODE's measure: the lens, checked above
        ++tilted;
        for (const dContactGeom& c : mine) {
            ASSERT_LE(outside(a_, c.pos), 1e-9) << "pair " << i;
            ASSERT_LE(outside(b_, c.pos), 1e-9) << "pair " << i;
        }
        const dContactGeom &r = ref[0], &m = mine[0];
        const double turn = r.normal[0] * m.normal[0] + r.normal[1] * m.normal[1] + r.normal[2] * m.normal[2];
        const bool same = turn > 1 - 1e-6 && std::fabs(r.depth - m.depth) < 1e-5;
        agreed += same;
        deeper += !same && deepest(mine) > r.depth + 1e-6;
    }
    EXPECT_GT(tilted, 2000);
    EXPECT_GT(agreed, tilted * 95 / 100) << "of " << tilted << " (" << found << " touching)";
    EXPECT_LE(deeper, tilted / 1000) << "of " << tilted;
}

// The coin on a box: flat on a face it stands on four rim points; near an edge, tilted or apart
// the answer is ODE's, which the random cloud checks.
TEST_F(CylinderContactsTest, ACoinOnABox) {
    dGeomID box = dCreateBox(nullptr, 4, 1, 3);
    dGeomSetPosition(box, 0, -0.5, 0);  // its top at y = 0
    auto on_box = [&](const Pose& p) {
        place(a_, p);
        dContactGeom c[8];
        const int n = collide_cylinder_box(a_, box, 8, c, sizeof(dContactGeom));
        return std::vector<dContactGeom>(c, c + n);
    };
    const auto flat = on_box({0.5, 0.075, 0.2});
    ASSERT_EQ(flat.size(), 4u);
    for (const dContactGeom& c : flat) {
        EXPECT_NEAR(c.normal[1], 1, 1e-9);
        EXPECT_NEAR(c.depth, 0.005, 1e-9);
        EXPECT_NEAR(c.pos[1], -0.005, 1e-9);
    }
    EXPECT_TRUE(on_box({0.5, 0.085, 0.2}).empty());
    EXPECT_TRUE(on_box({2.6, 0.05, 0}).empty());

    std::mt19937 rng(11);
    std::uniform_real_distribution<double> u(-1, 1), tilt(0, 90), yaw(0, 360);
    int compared = 0, missed = 0;
    for (int i = 0; i < 3000; ++i) {
        // Near the top face and over its edges, flat or tilted.
        const Pose p{2.4 * u(rng), 0.08 + 0.2 * u(rng), 1.9 * u(rng), i % 2 ? tilt(rng) : 0, yaw(rng)};
        const auto mine = on_box(p);
        dContactGeom c[8];
        const int n = dCollide(a_, box, 8, c, sizeof(dContactGeom));
        double theirs = 0;
        for (int k = 0; k < n; ++k) theirs = std::max(theirs, static_cast<double>(c[k].depth));
        if (theirs > 0.02) {
            ++compared;
            missed += mine.empty();
        }
        // Where the points are this file's own (not ODE's answer passed on), they lie in the coin.
        const bool own = !mine.empty() && (n != static_cast<int>(mine.size()) || mine[0].pos[0] != c[0].pos[0]);
        if (own) {
            for (const dContactGeom& m : mine) ASSERT_LE(outside(a_, m.pos), 0.03) << "pose " << i;
        }
    }
    EXPECT_GT(compared, 300);
    EXPECT_EQ(missed, 0) << "of " << compared;
    dGeomDestroy(box);
}

}  // namespace
}  // namespace sufia
