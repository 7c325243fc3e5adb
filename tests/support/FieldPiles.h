#pragma once
// Stored field records a hostile or broken save can hold, as text: a pile of n coins all at
// one point, a heap spread just past the rule for pieces inside each other, a crowd packed
// past every limit (1,500 turned coins on a grid a third of a coin apart), and the fullest
// field the rule lets through (flat coins in layers over the open floor, as high as a column
// may stack: kFullestLayers of them).

#include <cmath>
#include <cstdio>
#include <string>

#include "field/FieldSnapshot.h"

namespace sufia::piles {

inline std::string coin(float x, float y, float z, Quat q = {}) {
    char line[160];
    std::snprintf(line, sizeof line, "c %.6f %.6f %.6f %.7f %.7f %.7f %.7f\n", static_cast<double>(x),
                  static_cast<double>(y), static_cast<double>(z), static_cast<double>(q.w), static_cast<double>(q.x),
                  static_cast<double>(q.y), static_cast<double>(q.z));
    return line;
}

inline StoredField at_one_point(int n) {
    StoredField f{kFieldFormat, {}};
    for (int i = 0; i < n; ++i) f.body += coin(0, 1, 0);
    return f;
}

// side^3 coins (at most n) on a cubic grid `step` apart from (x0, y0, z0); turned each its
// own way when `turned`.
inline StoredField grid(int n, float step, bool turned, float x0 = -2.f, float y0 = 0.1f, float z0 = -2.f) {
    StoredField f{kFieldFormat, {}};
    const int side = static_cast<int>(std::ceil(std::cbrt(static_cast<double>(n))));
    int k = 0;
    for (int a = 0; a < side; ++a)
        for (int b = 0; b < side; ++b)
            for (int c = 0; c < side && k < n; ++c, ++k) {
                const Quat q = turned ? from_euler_degrees(37.f * static_cast<float>(k % 11),
                                                           53.f * static_cast<float>(k % 7),
                                                           29.f * static_cast<float>(k % 5))
                                      : Quat{};
                f.body += coin(x0 + step * static_cast<float>(a), y0 + step * static_cast<float>(b),
                               z0 + step * static_cast<float>(c), q);
            }
    return f;
}

// Flat layers over the open floor in front of the pusher (the stage turns the field half
// round: the front edge lies at negative z), a little more than a coin apart, one coin of each
// layer over each coin-wide square; at most FieldLimits::column_most layers.
inline constexpr int kFullestLayers = 14 * 48;
inline StoredField layers(int n) {
    StoredField f{kFieldFormat, {}};
    for (int k = 0; k < n && k < kFullestLayers; ++k) {
        const int layer = k / 48, spot = k % 48;
        f.body += coin(-2.9f + 1.02f * static_cast<float>(spot % 6), 0.08f + 0.17f * static_cast<float>(layer),
                       -5.9f + 1.02f * static_cast<float>(spot / 6));
    }
    return f;
}

}  // namespace sufia::piles
