#include "runtime/render/Meshes.h"

#include <cmath>

namespace sufia {

namespace {
constexpr float kPi = 3.14159265358979f;

void quad(Mesh& m, const MeshVertex& a, const MeshVertex& b, const MeshVertex& c, const MeshVertex& d) {
    const auto base = static_cast<std::uint16_t>(m.vertices.size());
    m.vertices.insert(m.vertices.end(), {a, b, c, d});
    m.indices.insert(m.indices.end(), {base, static_cast<std::uint16_t>(base + 1), static_cast<std::uint16_t>(base + 2),
                                       base, static_cast<std::uint16_t>(base + 2), static_cast<std::uint16_t>(base + 3)});
}
}  // namespace

Mesh box_mesh() {
    Mesh m;
    // For each face: normal n and two axes u, v with u x v = n, so corners in the order
    // (-u-v, +u-v, +u+v, -u+v) wind counter-clockwise seen from outside.
    struct Face {
        float n[3], u[3], v[3];
    };
    const Face faces[6] = {
        {{1, 0, 0}, {0, 1, 0}, {0, 0, 1}},  {{-1, 0, 0}, {0, 0, 1}, {0, 1, 0}}, {{0, 1, 0}, {0, 0, 1}, {1, 0, 0}},
        {{0, -1, 0}, {1, 0, 0}, {0, 0, 1}}, {{0, 0, 1}, {1, 0, 0}, {0, 1, 0}},  {{0, 0, -1}, {0, 1, 0}, {1, 0, 0}},
    };
    for (const Face& f : faces) {
        MeshVertex c[4];
        const float su[4] = {-1, 1, 1, -1}, sv[4] = {-1, -1, 1, 1};
        for (int k = 0; k < 4; ++k) {
            float p[3];
            for (int i = 0; i < 3; ++i) p[i] = 0.5f * (f.n[i] + su[k] * f.u[i] + sv[k] * f.v[i]);
            c[k] = {p[0], p[1], p[2], f.n[0], f.n[1], f.n[2]};
        }
        quad(m, c[0], c[1], c[2], c[3]);
    }
    return m;
}

Mesh cylinder_mesh(int segments) {
    Mesh m;
    const float r = 0.5f, h = 0.5f;
    // Side: one quad per segment, smooth normals.
    for (int i = 0; i < segments; ++i) {
        const float a0 = 2 * kPi * static_cast<float>(i) / static_cast<float>(segments);
        const float a1 = 2 * kPi * static_cast<float>(i + 1) / static_cast<float>(segments);
        const float c0 = std::cos(a0), s0 = std::sin(a0), c1 = std::cos(a1), s1 = std::sin(a1);
        // Going from angle a0 to a1 turns from +x towards +z; with y up, outward winding
        // runs bottom a0, top a0, top a1, bottom a1.
        quad(m, {r * c0, -h, r * s0, c0, 0, s0}, {r * c0, h, r * s0, c0, 0, s0}, {r * c1, h, r * s1, c1, 0, s1},
             {r * c1, -h, r * s1, c1, 0, s1});
    }
    // Caps: fans around a centre vertex.
    for (int side = 0; side < 2; ++side) {
        const float y = side ? h : -h, ny = side ? 1.f : -1.f;
        const auto centre = static_cast<std::uint16_t>(m.vertices.size());
        m.vertices.push_back({0, y, 0, 0, ny, 0});
        for (int i = 0; i < segments; ++i) {
            const float a = 2 * kPi * static_cast<float>(i) / static_cast<float>(segments);
            m.vertices.push_back({r * std::cos(a), y, r * std::sin(a), 0, ny, 0});
        }
        for (int i = 0; i < segments; ++i) {
            const auto a = static_cast<std::uint16_t>(centre + 1 + i);
            const auto b = static_cast<std::uint16_t>(centre + 1 + (i + 1) % segments);
            // Top (seen from +y) winds from b to a; the bottom the other way.
            if (side) m.indices.insert(m.indices.end(), {centre, b, a});
            else m.indices.insert(m.indices.end(), {centre, a, b});
        }
    }
    return m;
}

Mesh sphere_mesh(int rings, int segments) {
    Mesh m;
    for (int y = 0; y <= rings; ++y) {
        const float v = static_cast<float>(y) / static_cast<float>(rings);
        const float phi = v * kPi;  // 0 at the top
        for (int x = 0; x <= segments; ++x) {
            const float u = static_cast<float>(x) / static_cast<float>(segments);
            const float th = u * 2 * kPi;
            const float nx = std::sin(phi) * std::cos(th), ny = std::cos(phi), nz = std::sin(phi) * std::sin(th);
            m.vertices.push_back({0.5f * nx, 0.5f * ny, 0.5f * nz, nx, ny, nz});
        }
    }
    const int row = segments + 1;
    for (int y = 0; y < rings; ++y)
        for (int x = 0; x < segments; ++x) {
            const auto a = static_cast<std::uint16_t>(y * row + x), b = static_cast<std::uint16_t>(a + 1);
            const auto c = static_cast<std::uint16_t>(a + row), d = static_cast<std::uint16_t>(c + 1);
            m.indices.insert(m.indices.end(), {a, b, d, a, d, c});
        }
    return m;
}

}  // namespace sufia
