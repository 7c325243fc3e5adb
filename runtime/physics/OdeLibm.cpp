// ODE and libccd call the C library for a few transcendental functions in the colliders and
// joints the game uses (the cylinder-box collider's sincos, the libccd cylinder-cylinder
// contact's atan2, asin and acos in joints). The desktop's C library and the browser's round
// them differently in the last bit, which moves coins apart within seconds. The program
// defines them itself, from engine/Deterministic: the linker takes a program's own definition
// over the C library's, for the program and (the desktop's shared libode) for the libraries
// it loads, so ODE computes the same on both targets.
//
// No <cmath> here: its declarations of these names would clash with the definitions.

#include "engine/Deterministic.h"
#include "runtime/physics/OdeLibm.h"

extern "C" {

double sin(double x) { return sufia::det::sin(x); }
double cos(double x) { return sufia::det::cos(x); }
void sincos(double x, double* s, double* c) {
    *s = sufia::det::sin(x);
    *c = sufia::det::cos(x);
}
double atan2(double y, double x) { return sufia::det::atan2(y, x); }
double asin(double x) { return sufia::det::asin(x); }
double acos(double x) { return sufia::det::acos(x); }
float asinf(float x) { return static_cast<float>(sufia::det::asin(static_cast<double>(x))); }
float acosf(float x) { return static_cast<float>(sufia::det::acos(static_cast<double>(x))); }

}  // extern "C"

namespace sufia {

double ode_libm_check() { return ::atan2(1.0, 1.0); }

}  // namespace sufia
