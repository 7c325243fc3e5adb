// What the 3D pass draws, decided without a window: which camera, which instances with
// which sizes and looks; and the unit meshes' winding, on which back-face culling relies.

#include <gtest/gtest.h>

#include <cmath>

#include "engine/Engine.h"
#include "runtime/render/Meshes.h"
#include "runtime/render/WorldPass.h"

namespace sufia {
namespace {

TEST(WorldDraw, CoinsModelsAndCamerasAsTheFieldHoldsThem) {
    Engine engine;
    Object coin, prize, hidden, parent, child, volume, high, low, off;
    engine.build([&] {
        coin = create_object("coin");
        coin.add<RigidBody>().size = {1.2f, 0.2f, 7};  // the body's z is not the coin's depth
        prize = create_object("prize");
        prize.add<RigidBody>().shape = Shape::Sphere;
        Model& m = prize.add<Model>();  // a model wins over the body's own shape
        m.shape = Shape::Box;
        m.color = {1, 0, 0, 1};
        hidden = create_object("hidden");
        hidden.add<Model>();
        hidden.set_active(false);
        parent = create_object("parent");
        parent.set_local_scale({2, 2, 2});
        child = create_object("child", parent);
        child.add<Model>().shape = Shape::Sphere;
        volume = create_object("volume");
        volume.add<TriggerVolume>();
        high = create_object("high");
        high.add<Camera>().depth = 3;
        low = create_object("low");
        low.add<Camera>().depth = 1;
        off = create_object("off");
        off.add<Camera>().depth = 9;
        off.set_active(false);
    });
    const WorldDrawList list = collect_world(engine.world());
    EXPECT_EQ(list.camera_object, high);
    ASSERT_EQ(list.shapes[static_cast<int>(Shape::Cylinder)].size(), 1u);
    const WorldInstance& c = list.shapes[static_cast<int>(Shape::Cylinder)][0];
    EXPECT_EQ((Vec3{c.scale[0], c.scale[1], c.scale[2]}), (Vec3{1.2f, 0.2f, 1.2f}));
    EXPECT_EQ(c.style, 1.f);  // drawn as a coin
    ASSERT_EQ(list.shapes[static_cast<int>(Shape::Box)].size(), 1u);
    EXPECT_EQ(list.shapes[static_cast<int>(Shape::Box)][0].color[0], 1.f);
    ASSERT_EQ(list.shapes[static_cast<int>(Shape::Sphere)].size(), 1u);
    EXPECT_EQ(list.shapes[static_cast<int>(Shape::Sphere)][0].scale[0], 2.f);  // the parent's scale
    EXPECT_EQ(list.count(), 3u);
}

TEST(WorldDraw, MeshesWindOutwardSoCullingKeepsTheirOutsides) {
    const Mesh meshes[] = {box_mesh(), cylinder_mesh(16), sphere_mesh(12, 20)};
    for (const Mesh& m : meshes) {
        ASSERT_EQ(m.indices.size() % 3, 0u);
        int degenerate = 0;
        for (std::size_t i = 0; i < m.indices.size(); i += 3) {
            const MeshVertex& a = m.vertices[m.indices[i]];
            const MeshVertex& b = m.vertices[m.indices[i + 1]];
            const MeshVertex& c = m.vertices[m.indices[i + 2]];
            const float ux = b.px - a.px, uy = b.py - a.py, uz = b.pz - a.pz;
            const float vx = c.px - a.px, vy = c.py - a.py, vz = c.pz - a.pz;
            const float nx = uy * vz - uz * vy, ny = uz * vx - ux * vz, nz = ux * vy - uy * vx;
            const float len = std::sqrt(nx * nx + ny * ny + nz * nz);
            if (len < 1e-7f) {  // the sphere's poles
                ++degenerate;
                continue;
            }
            // Outward: along the centroid's direction (all three shapes are centred, convex).
            const float cx = a.px + b.px + c.px, cy = a.py + b.py + c.py, cz = a.pz + b.pz + c.pz;
            EXPECT_GT(nx * cx + ny * cy + nz * cz, 0) << "triangle " << i / 3;
        }
        EXPECT_LT(degenerate, static_cast<int>(m.indices.size() / 3 / 4));
        for (const MeshVertex& v : m.vertices) {
            EXPECT_LE(std::fabs(v.px), 0.5f + 1e-6f);
            EXPECT_LE(std::fabs(v.py), 0.5f + 1e-6f);
        }
    }
}

}  // namespace
}  // namespace sufia
