#pragma once
// Small value types shared by the game and the engine: vectors, rotations, colours, rects.
// Rotations are unit quaternions; the game reads and builds them as pitch/yaw/roll in degrees
// (the camera drag needs angles normalised into 0..360), see euler_degrees/from_euler_degrees.

#include <cmath>

namespace sufia {

struct Vec2 {
    float x = 0, y = 0;
    friend bool operator==(Vec2, Vec2) = default;
};

struct Vec3 {
    float x = 0, y = 0, z = 0;
    friend bool operator==(Vec3, Vec3) = default;
    Vec3 operator+(Vec3 o) const { return {x + o.x, y + o.y, z + o.z}; }
    Vec3 operator-(Vec3 o) const { return {x - o.x, y - o.y, z - o.z}; }
    Vec3 operator*(float s) const { return {x * s, y * s, z * s}; }
};

struct Color {
    float r = 1, g = 1, b = 1, a = 1;
    friend bool operator==(Color, Color) = default;
};

// A rect on the 720 x 1280 portrait reference canvas, origin bottom left.
struct Rect {
    float x = 0, y = 0, w = 0, h = 0;
    friend bool operator==(Rect, Rect) = default;
    bool contains(Vec2 p) const { return p.x >= x && p.x < x + w && p.y >= y && p.y < y + h; }
};

struct Quat {
    float w = 1, x = 0, y = 0, z = 0;
    friend bool operator==(Quat, Quat) = default;
    Quat operator*(Quat o) const {
        return {w * o.w - x * o.x - y * o.y - z * o.z, w * o.x + x * o.w + y * o.z - z * o.y,
                w * o.y - x * o.z + y * o.w + z * o.x, w * o.z + x * o.y - y * o.x + z * o.w};
    }
    // Rotates a vector by this rotation.
    Vec3 rotate(Vec3 v) const;
    Quat conjugate() const { return {w, -x, -y, -z}; }
};

// Pitch (about x, positive looks down), yaw (about y, positive turns right), roll (about z).
struct Euler {
    float pitch = 0, yaw = 0, roll = 0;
};

// Builds a rotation from angles in degrees: roll first, then pitch, then yaw (the order in
// which a camera's angles compose, so that yaw always turns about the world's vertical).
Quat from_euler_degrees(float pitch, float yaw, float roll);
// Reads a rotation back as angles in degrees, each normalised into [0, 360).
Euler euler_degrees(Quat q);
// Normalises an angle in degrees into [0, 360).
float normalize_degrees(float a);

}  // namespace sufia
