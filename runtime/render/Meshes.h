#pragma once
// Unit meshes of the three shapes (box of side 1, cylinder of diameter 1 and height 1 about
// y, sphere of diameter 1), centred on the origin, with outward normals. Each instance then
// scales, turns and places one. Triangles wind counter-clockwise seen from outside in a
// right-handed reading of the coordinates.

#include <cstdint>
#include <vector>

namespace sufia {

struct MeshVertex {
    float px, py, pz;
    float nx, ny, nz;
};

struct Mesh {
    std::vector<MeshVertex> vertices;
    std::vector<std::uint16_t> indices;
};

Mesh box_mesh();
Mesh cylinder_mesh(int segments);  // coins: 20 segments, under half a pixel off a circle at the front coins' 80 px
Mesh sphere_mesh(int rings, int segments);

}  // namespace sufia
