#pragma once
// The C library's transcendental functions as ODE sees them, the same on every target
// (OdeLibm.cpp). OdePhysics calls this once so the definitions are always linked.

namespace sufia {

double ode_libm_check();  // atan2(1, 1) through the program's own definition: pi / 4

}  // namespace sufia
