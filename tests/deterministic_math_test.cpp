// The portable transcendental functions against the C library's: within an ulp or so over
// a table of arguments (the edges of each reduction, the game's own angles, huge, tiny,
// subnormal and special values) and over a sweep. Accuracy, not identity: the point of them
// is to differ from one C library or another in the last bit.

#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <cstring>
#include <limits>
#include <vector>

#include "engine/Deterministic.h"

namespace sufia {
namespace {

// Sets functions of det beside their std counterparts and measures the gap in ulps, the number of
// steps between neighbouring doubles. Tables of hand-picked arguments come first, run through
// pairs of function pointers, then a sweep from a fixed seed that keeps the worst gap of each
// function. After that come atan2 and pow with their special values and arguments outside a
// function's domain. The float overloads are held to exact equality instead, against the double
// result rounded to float.
constexpr double kInf = std::numeric_limits<double>::infinity();
constexpr double kNaN = std::numeric_limits<double>::quiet_NaN();

// Distance in representable doubles (0: the same bits; signed zeros count as one value).
std::int64_t ulps(double a, double b) {
    // Two NaNs agree whatever their bits; a NaN on one side only gives the largest distance, which
    // fails every bound used here.
    if (std::isnan(a) || std::isnan(b)) return std::isnan(a) && std::isnan(b) ? 0 : INT64_MAX;
    if (a == b) return 0;
    auto key = [](double v) {
        std::int64_t i;
        std::memcpy(&i, &v, sizeof i);
        // Doubles store sign and magnitude, so the bits of negative values count the wrong way.
        // The subtraction turns them into a scale that rises through zero: the smallest positive
        // double maps to 1, its negative to -1, two steps apart, and -0.0 maps to 0.
        return i < 0 ? INT64_MIN - i : i;
    };
    const std::int64_t d = key(a) - key(b);
    return d < 0 ? -d : d;
}

struct Case {
    const char* name;
    double (*ours)(double);
    double (*theirs)(double);
    std::vector<double> args;
};

// The library functions are overloaded, so these wrappers give each one a single double(double)
// address that a Case can hold.
double std_sin(double x) { return std::sin(x); }
double std_cos(double x) { return std::cos(x); }
double std_atan(double x) { return std::atan(x); }
double std_exp(double x) { return std::exp(x); }
double std_log(double x) { return std::log(x); }
double std_asin(double x) { return std::asin(x); }
double std_acos(double x) { return std::acos(x); }
double our_sin(double x) { return det::sin(x); }
double our_cos(double x) { return det::cos(x); }
double our_atan(double x) { return det::atan(x); }
double our_exp(double x) { return det::exp(x); }
double our_log(double x) { return det::log(x); }
double our_asin(double x) { return det::asin(x); }
double our_acos(double x) { return det::acos(x); }

const double kPi = 3.14159265358979323846;
const double kTiny = std::numeric_limits<double>::denorm_min();

TEST(DeterministicMath, OneArgumentFunctionsAreWithinAnUlpOnTheirEdges) {
    // Doubles near pi/4 are about 1.1e-16 apart, so adding 1e-16 rounds up to the next one. 355
    // lies only about 3e-5 from 113 pi, so its sine is tiny and an error in subtracting the
    // multiple of pi shows at once.
    const std::vector<double> angles = {0.0,
                                        -0.0,
                                        1e-300,
                                        1e-9,
                                        7.4e-9,
                                        1e-5,
                                        0.1,
                                        0.5,
                                        kPi / 4,
                                        kPi / 4 + 1e-16,
                                        0.7853981633974484,
                                        1.0,
                                        kPi / 2,
                                        2.0,
                                        kPi,
                                        3 * kPi / 4,
                                        3.0,
                                        2 * kPi,
                                        -2 * kPi,
                                        4.71238898038469,
                                        10.0,
                                        -10.0,
                                        100.0,
                                        355.0,
                                        1e4,
                                        -12345.678,
                                        1e5,
                                        1e6,
                                        kTiny};
    // The exp row straddles the ends of the range: 709.78 is still finite and 710 overflows to
    // infinity; -708.39 is close to the smallest normal result, -720 and -745 give subnormals, and
    // -746 gives zero.
    const std::vector<Case> cases = {
        {"sin", our_sin, std_sin, angles},
        {"cos", our_cos, std_cos, angles},
        {"atan", our_atan, std_atan, {0.0,    -0.0,       1e-30,         3e-9, 0.1,    0.4375,     0.43749999999,
                                      0.5,    0.6875,     0.68749999999, 1.0,  1.1875, 1.18749999, 2.0,
                                      2.4375, 2.43749999, -3.0,          10.0, 1e10,   1e19,       1e20,
                                      1e300,  kInf,       -kInf,         kTiny}},
        {"exp", our_exp, std_exp, {0.0,    -0.0,    1e-30,  3e-9,   0.1,   0.34657359, 0.34657360, 0.5,   -0.5,
                                   1.0,    -1.0,    2.0,    10.0,   -10.0, 100.0,      -100.0,     700.0, 709.78,
                                   -700.0, -708.39, -720.0, -745.0, 710.0, -746.0,     kInf,       -kInf}},
        {"log",
         our_log,
         std_log,
         {1.0,
          0.5,
          2.0,
          0.7071067811865475,
          0.7071067811865476,
          1.4142135623730951,
          1.0 + 1e-15,
          1.0 - 1e-16,
          0.9,
          1.1,
          10.0,
          1e-10,
          1e300,
          1e-300,
          kTiny,
          0.99,
          1.0 - 0.3 / 60,
          0.0,
          -0.0,
          kInf}},
        {"asin", our_asin, std_asin, {0.0, -0.0, 1e-20, 0.1, 0.5, -0.5, 0.7, 0.9, 0.99, 0.9999, 0.99999999, 1.0, -1.0, 1e-8}},
        {"acos",
         our_acos,
         std_acos,
         {0.0, -0.0, 1e-20, 0.1, 0.5, -0.5, 0.7, -0.9, 0.99, 0.9999, -0.99999999, 1.0, -1.0, 1e-8}},
    };
    // Equal infinities are at distance 0, so overflow and log(0) pass through the same check. The
    // sign of a zero result goes unnoticed here, because ulps counts both zeros as one value.
    for (const Case& c : cases)
        for (double x : c.args)
            EXPECT_LE(ulps(c.ours(x), c.theirs(x)), 1)
                << c.name << "(" << x << ") = " << c.ours(x) << ", the C library's " << c.theirs(x);
}

TEST(DeterministicMath, SweepsStayWithinAnUlpOfTheCLibrary) {
    // A fixed generator, so a failure names an argument that fails again.
    std::uint64_t s = 0x9e3779b97f4a7c15ull;
    auto uniform = [&s] {
        // Unsigned arithmetic wraps modulo 2^64, so the sequence is the same on every platform.
        s = s * 6364136223846793005ull + 1442695040888963407ull;
        // The top 53 bits fill a double's precision exactly, giving values from 0 up to 1 - 2^-53,
        // never 1 itself.
        return static_cast<double>(s >> 11) * 0x1p-53;
    };
    std::int64_t worst_sin = 0, worst_cos = 0, worst_atan2 = 0, worst_exp = 0, worst_log = 0;
    for (int i = 0; i < 200000; ++i) {
        const double a = (uniform() - 0.5) * 200.0;  // the game's angles and then some
        worst_sin = std::max(worst_sin, ulps(det::sin(a), std::sin(a)));
        worst_cos = std::max(worst_cos, ulps(det::cos(a), std::cos(a)));
        // Both run from -0.5 to just under 0.5, so the sweep reaches the four quadrants.
        const double y = uniform() - 0.5, x = uniform() - 0.5;
        worst_atan2 = std::max(worst_atan2, ulps(det::atan2(y, x), std::atan2(y, x)));
        // From -700 to just under 700, which keeps results finite and normal; the ends of the
        // range are left to the table above.
        const double e = (uniform() - 0.5) * 1400.0;
        worst_exp = std::max(worst_exp, ulps(det::exp(e), std::exp(e)));
        // A factor from 0.5 to just under 1.5 times a power of two from 2^-100 to 2^99, so the
        // arguments spread over magnitudes and stay positive.
        const double l = std::ldexp(uniform() + 0.5, static_cast<int>(uniform() * 200) - 100);
        worst_log = std::max(worst_log, ulps(det::log(l), std::log(l)));
    }
    EXPECT_LE(worst_sin, 1);
    EXPECT_LE(worst_cos, 1);
    EXPECT_LE(worst_atan2, 1);
    EXPECT_LE(worst_exp, 1);
    EXPECT_LE(worst_log, 1);
}

TEST(DeterministicMath, Atan2AndPowKeepTheirSpecialValues) {
    struct Pair {
        double y, x;
    };
    // Every quadrant, both zeros, infinities, NaN and ratios past 2^60 each way.
    const Pair pairs[] = {{0.0, 1.0},       {-0.0, 1.0},     {0.0, -1.0},   {-0.0, -1.0},  {0.0, 0.0},
                          {-0.0, -0.0},     {1.0, 0.0},      {-1.0, -0.0},  {1.0, 1.0},    {1.0, -1.0},
                          {-1.0, -1.0},     {-1.0, 1.0},     {kInf, kInf},  {kInf, -kInf}, {-kInf, kInf},
                          {1.0, kInf},      {1.0, -kInf},    {-1.0, -kInf}, {kInf, 1.0},   {1e300, 1e-300},
                          {1e-300, -1e300}, {1e-300, 1e300}, {3.0, -1e-20}, {kNaN, 1.0},   {1.0, kNaN},
                          {0.2, 0.3},       {-0.7, 0.1}};
    for (const Pair& p : pairs) {
        const double ours = det::atan2(p.y, p.x), theirs = std::atan2(p.y, p.x);
        EXPECT_LE(ulps(ours, theirs), 1) << "atan2(" << p.y << ", " << p.x << ") = " << ours;
        // Needed because ulps cannot tell the zeros apart: atan2(-0.0, 1.0) must be -0.0 and
        // atan2(0.0, 1.0) must be +0.0. A NaN result does not enter this branch.
        if (ours == 0) {
            EXPECT_EQ(std::signbit(ours), std::signbit(theirs)) << "atan2(" << p.y << ", " << p.x << ")";
        }
    }
    // Powers within 2 ulps and the error that exp(y log x) adds, |y ln x| ulps at most: the
    // damping's (a fraction kept per second, to the step's length) come out within 2.
    for (double keep : {0.0, 1e-9, 0.05, 0.5, 0.7, 0.9, 0.99, 0.999, 1.0})
        for (double dt : {1.0 / 60, 1.0 / 120, 0.5, 1.0, 2.0, 10.0}) {
            // For keep 0.05 and dt 10 the logarithm is about -3.0, so the bound is about 32; for
            // 0.999 over 1/60 it is barely above 2. A keep of 0 must match exactly, and its
            // logarithm, minus infinity, would make the bound infinite and the check empty.
            const double bound = keep > 0 ? 2 + std::fabs(dt * std::log(keep)) : 0;
            EXPECT_LE(static_cast<double>(ulps(det::pow(keep, dt), std::pow(keep, dt))), bound) << keep << " ^ " << dt;
        }
    EXPECT_EQ(det::pow(0.0, 0.0), 1.0);
    EXPECT_EQ(det::pow(0.0, -1.0), kInf);
    EXPECT_EQ(det::pow(kInf, 0.5), kInf);
    EXPECT_EQ(det::pow(2.0, -kInf), 0.0);
    // A negative base with a fractional exponent has no real result, and the arguments below also
    // lie outside their functions' domains: NaN is expected, not a clamped value.
    EXPECT_TRUE(std::isnan(det::pow(-2.0, 0.5)));
    EXPECT_TRUE(std::isnan(det::log(-1.0)));
    EXPECT_TRUE(std::isnan(det::sin(kInf)));
    EXPECT_TRUE(std::isnan(det::cos(-kInf)));
    EXPECT_TRUE(std::isnan(det::asin(1.5)));
    EXPECT_TRUE(std::isnan(det::acos(-1.5)));
}

TEST(DeterministicMath, SinglePrecisionRoundsTheDoubleOnce) {
    for (float a : {0.f, 0.3f, 0.7853982f, 1.5707964f, 3.1415927f, -2.5f, 45.f, 1e-20f}) {
        // A float argument selects the float overload. Exact equality is workable because a float
        // keeps 24 of a double's 53 significant bits: a last-bit difference in the double vanishes
        // in the rounding unless the value lies right beside the midpoint of two floats.
        EXPECT_EQ(det::sin(a), static_cast<float>(std::sin(static_cast<double>(a)))) << a;
        EXPECT_EQ(det::cos(a), static_cast<float>(std::cos(static_cast<double>(a)))) << a;
    }
    EXPECT_EQ(det::atan2(1.f, -1.f), static_cast<float>(std::atan2(1.0, -1.0)));
    EXPECT_EQ(det::asin(0.5f), static_cast<float>(std::asin(0.5)));
}

}  // namespace
}  // namespace sufia
