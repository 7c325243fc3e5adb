/*
 * Special inputs are settled first; the rest are reduced to a small range, put through a
 * polynomial and scaled or shifted back. sin and cos share reduce_half_pi and the two kernels;
 * asin and acos go through atan2, and it through atan; pow is built on log and exp. What rounding
 * drops is carried along in low parts, so the grouping of terms matters: reordering them, or
 * letting the compiler fuse or reassociate them, can change result bits.
 */
#include "engine/Deterministic.h"

#include <cmath>
#include <limits>

// The kernels and constants are fdlibm's (k_sin, k_cos, e_rem_pio2, s_atan, e_exp, e_log).
// std::floor, std::frexp, std::ldexp, std::copysign and std::fabs are exact operations, the
// same on every target.

namespace sufia::det {

namespace {

constexpr double kNaN = std::numeric_limits<double>::quiet_NaN();
constexpr double kInf = std::numeric_limits<double>::infinity();

// sin on [-pi/4, pi/4] of x + y (y: the tail of the reduced argument).
double kernel_sin(double x, double y) {
    constexpr double S1 = -1.66666666666666324348e-01, S2 = 8.33333333332248946124e-03, S3 = -1.98412698298579493134e-04,
                     S4 = 2.75573137070700676789e-06, S5 = -2.50507602534068634195e-08, S6 = 1.58969099521155010221e-10;
    const double z = x * x, v = z * x;
    const double r = S2 + z * (S3 + z * (S4 + z * (S5 + z * S6)));
    // The tail enters as y * cos x, with 1 - z / 2 standing for the cosine; S1 and r supply the
    // sine's higher terms.
    return x - ((z * (0.5 * y - v * r) - y) - v * S1);
}

// cos on [-pi/4, pi/4] of x + y.
double kernel_cos(double x, double y) {
    constexpr double C1 = 4.16666666666666019037e-02, C2 = -1.38888888888741095749e-03, C3 = 2.48015872894767294178e-05,
                     C4 = -2.75573143513906633035e-07, C5 = 2.08757232129817482790e-09, C6 = -1.13596475577881948265e-11;
    const double z = x * x, w2 = z * z;
    const double r = z * (C1 + z * (C2 + z * C3)) + w2 * w2 * (C4 + z * (C5 + z * C6));
    const double hz = 0.5 * z, w = 1.0 - hz;
    // (1.0 - w) - hz recovers what rounding lost in w, and -x * y is the tail's first-order effect
    // on the cosine.
    return w + (((1.0 - w) - hz) + (z * r - x * y));
}

// x = n pi/2 + (y0 + y1), |y0 + y1| <= pi/4; returns n mod 4.
int reduce_half_pi(double x, double& y0, double& y1) {
    constexpr double kInvHalfPi = 6.36619772367581382433e-01;
    constexpr double P1 = 1.57079632673412561417e+00;
    constexpr double P2 = 6.07710050630396597660e-11, P2t = 2.02226624879595063154e-21;
    constexpr double P3 = 2.02226624871116645580e-21, P3t = 8.47842766036889956997e-32;
    if (std::fabs(x) <= 7.85398163397448278999e-01) {  // pi/4
        y0 = x;
        y1 = 0;
        return 0;
    }
    // The nearest multiple of pi/2: for x = 3, 3 * 0.6366 + 0.5 = 2.41 gives n = 2 and leaves 3 -
    // pi = -0.1416, so sin returns -sin(-0.1416) = 0.1411.
    const double n = std::floor(x * kInvHalfPi + 0.5);
    // P1 has 33 bits, so n * P1 is exact for |n| < 2^20: the first step loses nothing.
    // Then pi/2 - P1 in two further parts (P2 + P2t stands for P1t, more finely).
    double r = x - n * P1;
    double t = r;
    double w = n * P2;
    r = t - w;
    w = n * P2t - ((t - r) - w);
    t = r;
    w = n * P3;
    r = t - w;
    // (t - r) - w is the rounding error of r = t - w; it goes into w so that y0 and y1 together
    // hold more bits than one double.
    w = n * P3t - ((t - r) - w);
    y0 = r - w;
    y1 = (r - y0) - w;
    // floor brings a negative n into 0..3 as well: n = -1 gives -1 + 4 = 3, as the switches in sin
    // and cos expect.
    const double m = n - 4.0 * std::floor(n * 0.25);  // n mod 4, exact
    return static_cast<int>(m);
}

}  // namespace

double sin(double x) {
    if (!std::isfinite(x)) return x - x;
    if (std::fabs(x) < 7.450580596923828125e-09) return x;  // 2^-27: sin x rounds to x
    double y0, y1;
    // Each quarter turn moves one step through sin, cos, -sin, -cos; cos runs the same cycle from
    // its second step.
    switch (reduce_half_pi(x, y0, y1)) {
    case 0: return kernel_sin(y0, y1);
    case 1: return kernel_cos(y0, y1);
    case 2: return -kernel_sin(y0, y1);
    default: return -kernel_cos(y0, y1);
    }
}

double cos(double x) {
    if (!std::isfinite(x)) return x - x;
    if (std::fabs(x) < 7.450580596923828125e-09) return 1.0;
    double y0, y1;
    switch (reduce_half_pi(x, y0, y1)) {
    case 0: return kernel_cos(y0, y1);
    case 1: return -kernel_sin(y0, y1);
    case 2: return -kernel_cos(y0, y1);
    default: return kernel_sin(y0, y1);
    }
}

// Uses atan(ax) = atan(c) + atan((ax - c) / (1 + c * ax)), with c = 0.5, 1, 1.5 or infinity, to
// keep |t| below 0.4375. For x = 2, c = 1.5 gives t = 0.5 / 4 = 0.125, and 0.9828 + 0.1244 =
// 1.1071.
double atan(double x) {
    constexpr double hi[] = {4.63647609000806093515e-01, 7.85398163397448278999e-01, 9.82793723247329054082e-01,
                             1.57079632679489655800e+00};
    constexpr double lo[] = {2.26987774529616870924e-17, 3.06161699786838301793e-17, 1.39033110312309984516e-17,
                             6.12323399573676603587e-17};
    constexpr double aT[] = {3.33333333333329318027e-01,  -1.99999999998764832476e-01, 1.42857142725034663711e-01,
                             -1.11111104054623557880e-01, 9.09088713343650656196e-02,  -7.69187620504482999495e-02,
                             6.66107313738753120669e-02,  -5.83357013379057348645e-02, 4.97687799461593236017e-02,
                             -3.65315727442169155270e-02, 1.62858201153657823623e-02};
    if (std::isnan(x)) return x + x;
    const double ax = std::fabs(x);
    if (ax >= 7.3786976294838206464e19) return std::copysign(hi[3] + lo[3], x);  // 2^66
    int id;
    double t;
    if (ax < 0.4375) {
        if (ax < 3.725290298461914e-09) return x;  // 2^-28
        id = -1;
        t = x;
    } else if (ax < 1.1875) {
        if (ax < 0.6875) {
            id = 0;
            t = (2.0 * ax - 1.0) / (2.0 + ax);
        } else {
            id = 1;
            t = (ax - 1.0) / (ax + 1.0);
        }
    } else if (ax < 2.4375) {
        id = 2;
        t = (ax - 1.5) / (1.0 + 1.5 * ax);
    } else {
        id = 3;
        t = -1.0 / ax;
    }
    const double z = t * t, w = z * z;
    const double s1 = z * (aT[0] + w * (aT[2] + w * (aT[4] + w * (aT[6] + w * (aT[8] + w * aT[10])))));
    const double s2 = w * (aT[1] + w * (aT[3] + w * (aT[5] + w * (aT[7] + w * aT[9]))));
    if (id < 0) return t - t * (s1 + s2);
    const double r = hi[id] - ((t * (s1 + s2) - lo[id]) - t);
    return std::copysign(r, x);
}

double atan2(double y, double x) {
    constexpr double kPi = 3.1415926535897931160e+00, kPiLo = 1.2246467991473531772e-16;
    constexpr double kHalfPi = 1.5707963267948965580e+00;
    if (std::isnan(x) || std::isnan(y)) return x + y;
    // A zero y keeps its sign, and the sign bit of x decides even for a zero x: atan2(0.0, -0.0)
    // is pi.
    if (y == 0) return std::signbit(x) ? std::copysign(kPi, y) : y;
    if (x == 0) return std::copysign(kHalfPi, y);
    if (std::isinf(x)) {
        if (std::isinf(y)) return std::copysign(std::signbit(x) ? 3 * 0.25 * kPi : 0.25 * kPi, y);
        return std::signbit(x) ? std::copysign(kPi, y) : std::copysign(0.0, y);
    }
    if (std::isinf(y)) return std::copysign(kHalfPi, y);
    int ex, ey;
    std::frexp(x, &ex);
    std::frexp(y, &ey);
    double z;
    if (ey - ex > 60) z = kHalfPi + 0.5 * kPiLo;  // |y/x| > 2^60
    else if (x < 0 && ey - ex < -60) z = 0;       // |y/x| < 2^-60 and x < 0
    else z = atan(std::fabs(y / x));
    if (x > 0) return std::copysign(z, y);
    // z is measured from the negative x axis here: y = 1, x = -1 gives z = pi/4, and pi - pi/4 =
    // 2.3562. kPiLo restores bits of pi that kPi lacks.
    return std::copysign(kPi - (z - kPiLo), y);
}

double exp(double x) {
    constexpr double kLn2Hi = 6.93147180369123816490e-01, kLn2Lo = 1.90821492927058770002e-10;
    constexpr double kInvLn2 = 1.44269504088896338700e+00;
    constexpr double P1 = 1.66666666666666019037e-01, P2 = -2.77777777770155933842e-03, P3 = 6.61375632143793436117e-05,
                     P4 = -1.65339022054652515390e-06, P5 = 4.13813679705723846039e-08;
    if (std::isnan(x)) return x + x;
    if (x > 7.09782712893383973096e+02) return kInf;
    if (x < -7.45133219101941108420e+02) return 0;
    if (std::fabs(x) < 3.725290298461914e-09) return 1.0 + x;  // 2^-28
    double hi, lo;
    int k;
    if (std::fabs(x) < 3.46573590279972654709e-01) {  // ln2 / 2: no reduction
        hi = x;
        lo = 0;
        k = 0;
    } else {
        // Writes x as k ln2 + r with |r| at most about ln2 / 2: x = 1 gives k = 1 and r = 0.3069,
        // and e^0.3069 = 1.3591 doubled is 2.7183.
        const double n = std::floor(x * kInvLn2 + 0.5);
        k = static_cast<int>(n);
        hi = x - n * kLn2Hi;  // exact: kLn2Hi has 32 bits
        lo = n * kLn2Lo;
    }
    const double r = hi - lo, t = r * r;
    const double c = r - t * (P1 + t * (P2 + t * (P3 + t * (P4 + t * P5))));
    const double y = 1.0 - ((lo - (r * c) / (2.0 - c)) - hi);
    return k == 0 ? y : std::ldexp(y, k);  // one rounding, in the subnormal range too
}

double log(double x) {
    constexpr double kLn2Hi = 6.93147180369123816490e-01, kLn2Lo = 1.90821492927058770002e-10;
    constexpr double Lg1 = 6.666666666666735130e-01, Lg2 = 3.999999999940941908e-01, Lg3 = 2.857142874366239149e-01,
                     Lg4 = 2.222219843214978396e-01, Lg5 = 1.818357216161805012e-01, Lg6 = 1.531383769920937332e-01,
                     Lg7 = 1.479819860511658591e-01;
    if (std::isnan(x)) return x + x;
    if (x < 0) return kNaN;
    if (x == 0) return -kInf;
    if (std::isinf(x)) return x;
    int e;
    double m = std::frexp(x, &e);          // x = m 2^e, m in [0.5, 1); exact, subnormals too
    if (m < 7.07106781186547524401e-01) {  // keep 1 + f in [sqrt(1/2), sqrt(2))
        m *= 2;
        --e;
    }
    // x = 8 arrives as m = 0.5, e = 4 and becomes 1 * 2^3, so f = 0 and the result is 3 ln2 =
    // 2.0794. Near x = 1 this makes k = 0, so a small result does not come from cancelling against
    // k ln2.
    const double f = m - 1.0, k = e;
    const double s = f / (2.0 + f), z = s * s, w = z * z;
    const double t1 = w * (Lg2 + w * (Lg4 + w * Lg6));
    const double t2 = z * (Lg1 + w * (Lg3 + w * (Lg5 + w * Lg7)));
    const double R = t2 + t1, hfsq = 0.5 * f * f;
    return k * kLn2Hi - ((hfsq - (s * (hfsq + R) + k * kLn2Lo)) - f);
}

double pow(double x, double y) {
    if (std::isnan(x) || std::isnan(y)) return x + y;
    // log(1) * y would be NaN for an infinite y, so x = 1 is settled here; a NaN in either
    // argument has already returned.
    if (y == 0 || x == 1) return 1.0;
    if (x < 0) return kNaN;
    if (x == 0) return y > 0 ? 0.0 : kInf;
    return exp(y * log(x));
}

double asin(double x) {
    if (std::isnan(x) || std::fabs(x) > 1) return kNaN;
    // (1 - x)(1 + x) in place of 1 - x^2: 1 - |x| is exact for |x| >= 1/2, so no cancellation.
    return atan2(x, std::sqrt((1.0 - x) * (1.0 + x)));
}

// The square root is never negative, so the angle lies in 0..pi: x = -1 gives atan2(0, -1) = pi.
double acos(double x) {
    if (std::isnan(x) || std::fabs(x) > 1) return kNaN;
    return atan2(std::sqrt((1.0 - x) * (1.0 + x)), x);
}

}  // namespace sufia::det
