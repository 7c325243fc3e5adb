#pragma once
// Transcendental functions that give the same bits on every target. The C libraries differ
// (the desktop's and the browser's round sin, cos, atan2 and pow differently in the last
// bit), and one bit is enough for a replay to end elsewhere. These are built only from
// + - * / and sqrt, which IEEE 754 rounds the same everywhere, and are accurate to about
// 1 ulp: fdlibm's range reductions and polynomial kernels.
//
// Everything that decides play (physics, the pusher's stroke, rotations from angles) uses
// these; drawing and sound may keep the C library's.

namespace sufia::det {

// Accurate for |x| up to about 1e6 (a three-part pi/2 reduction); still the same on every
// target above that, with less accuracy.
double sin(double x);
double cos(double x);
double atan(double x);
double atan2(double y, double x);
double exp(double x);
double log(double x);
// x to the y for x >= 0 (exp(y log x)): the relative error grows with |y log x| by about
// |y log x| * 2^-53 over the 1 ulp; fine for the damping's small powers. NaN for x < 0.
double pow(double x, double y);
double asin(double x);
double acos(double x);

// Single precision: the double ones rounded once, so almost always correctly rounded.
inline float sin(float x) { return static_cast<float>(sin(static_cast<double>(x))); }
inline float cos(float x) { return static_cast<float>(cos(static_cast<double>(x))); }
inline float atan2(float y, float x) {
    return static_cast<float>(atan2(static_cast<double>(y), static_cast<double>(x)));
}
inline float asin(float x) { return static_cast<float>(asin(static_cast<double>(x))); }

}  // namespace sufia::det
