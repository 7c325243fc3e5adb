#include <cmath>

#include "platform/Math.h"

#include "engine/Deterministic.h"
namespace sufia {

namespace {
constexpr float kDeg = 3.14159265358979323846f / 180.f;
Quat axis_angle(float ax, float ay, float az, float degrees) {
    const float h = degrees * kDeg * 0.5f;
    const float s = det::sin(h);
    return {det::cos(h), ax * s, ay * s, az * s};
}
}  // namespace

Vec3 Quat::rotate(Vec3 v) const {
    // v' = q v q*, expanded.
    const Vec3 u{x, y, z};
    auto cross = [](Vec3 a, Vec3 b) {
        return Vec3{a.y * b.z - a.z * b.y, a.z * b.x - a.x * b.z, a.x * b.y - a.y * b.x};
    };
    const Vec3 t = cross(u, v) * 2.f;
    return v + t * w + cross(u, t);
}

float normalize_degrees(float a) {
    float r = std::fmod(a, 360.f);
    if (r < 0) r += 360.f;
    if (r >= 360.f) r -= 360.f;
    return r;
}

Quat from_euler_degrees(float pitch, float yaw, float roll) {
    // Roll about z first, then pitch about x, then yaw about the world's y.
    return axis_angle(0, 1, 0, yaw) * axis_angle(1, 0, 0, pitch) * axis_angle(0, 0, 1, roll);
}

Euler euler_degrees(Quat q) {
    // Inverse of from_euler_degrees (y * x * z order).
    const float sinp = 2.f * (q.w * q.x - q.y * q.z);
    float pitch, yaw, roll;
    if (std::fabs(sinp) >= 0.9999f) {
        // Looking straight up or down: fold roll into yaw.
        pitch = std::copysign(90.f, sinp);
        yaw = det::atan2(-2.f * (q.x * q.z - q.w * q.y), 1.f - 2.f * (q.y * q.y + q.z * q.z)) / kDeg;
        roll = 0;
    } else {
        pitch = det::asin(sinp) / kDeg;
        yaw = det::atan2(2.f * (q.x * q.z + q.w * q.y), 1.f - 2.f * (q.x * q.x + q.y * q.y)) / kDeg;
        roll = det::atan2(2.f * (q.x * q.y + q.w * q.z), 1.f - 2.f * (q.x * q.x + q.z * q.z)) / kDeg;
    }
    return {normalize_degrees(pitch), normalize_degrees(yaw), normalize_degrees(roll)};
}

}  // namespace sufia
