#include "runtime/physics/OdeSettings.h"

#include <algorithm>
#include <cmath>

namespace sufia {

void apply_settings(dWorldID world, const OdeSettings& s) {
    dWorldSetGravity(world, 0, -s.gravity, 0);
    dWorldSetQuickStepNumIterations(world, std::max(1, s.iterations));
    dWorldSetERP(world, s.erp);
    dWorldSetCFM(world, s.cfm);
    dWorldSetContactSurfaceLayer(world, s.surface_layer);
    dWorldSetContactMaxCorrectingVel(world, s.max_correcting_vel);
    dWorldSetAutoDisableFlag(world, s.auto_disable ? 1 : 0);
    dWorldSetAutoDisableLinearThreshold(world, s.sleep_linear);
    dWorldSetAutoDisableAngularThreshold(world, s.sleep_angular);
    dWorldSetAutoDisableSteps(world, s.sleep_steps);
    dWorldSetAutoDisableTime(world, 0);
    dWorldSetAutoDisableAverageSamplesCount(world, 1);
}

double damping_per_step(double lost_per_second, double dt) {
    const double keep = std::clamp(1.0 - lost_per_second, 0.0, 1.0);
    return std::clamp(1.0 - std::pow(keep, dt), 0.0, 1.0);
}

namespace {

double distance2(const dReal* p, const dReal* q) {
    const double x = p[0] - q[0], y = p[1] - q[1], z = p[2] - q[2];
    return x * x + y * y + z * z;
}

// Keeps `keep` of the n contacts, spread as wide as they go: the deepest first, then each
// time the one farthest from those already kept. ODE lists a flat coin's contacts around its
// rim in order, so its first few all lie on one side and the coin would rock on them for
// ever; a spread set holds it still.
int spread(dContact* c, int n, int keep) {
    if (n <= keep) return n;
    int deepest = 0;
    for (int i = 1; i < n; ++i)
        if (c[i].geom.depth > c[deepest].geom.depth) deepest = i;
    std::swap(c[0], c[deepest]);
    double nearest[8];
    for (int i = 1; i < n; ++i) nearest[i] = distance2(c[i].geom.pos, c[0].geom.pos);
    for (int k = 1; k < keep; ++k) {
        int best = k;
        for (int i = k + 1; i < n; ++i)
            if (nearest[i] > nearest[best]) best = i;
        std::swap(c[k], c[best]);
        std::swap(nearest[k], nearest[best]);
        for (int i = k + 1; i < n; ++i)
            nearest[i] = std::min(nearest[i], distance2(c[i].geom.pos, c[k].geom.pos));
    }
    return keep;
}

}  // namespace

int add_contacts(dWorldID world, dJointGroupID group, const OdeSettings& s, dGeomID ga,
                 dGeomID gb, dBodyID a, dBodyID b, float fa, float fb, float ra, float rb) {
    constexpr int kMax = 8;
    dContact c[kMax];
    const int found = dCollide(ga, gb, kMax, &c[0].geom, sizeof(dContact));
    const int n = spread(c, found, std::clamp(s.max_contacts, 1, kMax));
    const double mu = std::sqrt(std::max(0.f, fa) * std::max(0.f, fb));
    const double bounce = std::clamp(std::max(ra, rb), 0.f, 1.f);
    for (int i = 0; i < n; ++i) {
        c[i].surface.mode = dContactApprox1 | (bounce > 0 ? dContactBounce : 0);
        c[i].surface.mu = mu;
        c[i].surface.bounce = bounce;
        c[i].surface.bounce_vel = s.bounce_vel;
        dJointAttach(dJointCreateContact(world, group, &c[i]), a, b);
    }
    return n;
}

}  // namespace sufia
