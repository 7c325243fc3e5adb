#pragma once
// The 3D pass: the world from the active camera with the highest depth. Every drawable is an
// instance of one of three unit meshes (box, cylinder, sphere), so each shape is one instanced
// draw call however many coins lie on the field. Opaque instances first, then see-through
// ones without depth writes.
//
// Drawables: an object's Model; else its RigidBody's shape (a cylinder body is a coin: gold,
// metal, with rings on its faces; other bodies light grey). Trigger volumes are not drawn.

#include <string>
#include <vector>

#include "engine/Engine.h"
#include "runtime/render/Gl.h"
#include "runtime/render/Layout.h"

namespace sufia {

struct WorldInstance {
    float pos[3];
    float rot[4];  // x, y, z, w
    float scale[3];
    float color[4];
    float style;   // 0 plain, 1 coin faces
    float finish;  // 0 matte, 1 glossy, 2 metal
};

// What the pass would draw this frame, shape by shape (also read by tests).
struct WorldDrawList {
    const Camera* camera = nullptr;
    Object camera_object;
    std::vector<WorldInstance> shapes[3];  // by Shape: box, cylinder, sphere
    std::size_t count() const { return shapes[0].size() + shapes[1].size() + shapes[2].size(); }
};
WorldDrawList collect_world(World& world);

class WorldPass {
public:
    bool init(std::string& error);
    // Clears the camera's viewport and draws the world into it. A viewport that reaches an
    // edge of a canvas filling a taller target (see TallFit) reaches the target's edge: the
    // view keeps what it showed where it showed it and shows more beyond that edge.
    void draw(World& world, Size drawable);
    void draw(const WorldDrawList& list, Size drawable);

private:
    struct ShapeMesh {
        gl::VertexArray vao;
        gl::Buffer vertices, indices, instances;
        GLsizei index_count = 0;
        std::size_t capacity = 0;
    };
    void draw_shape(ShapeMesh& m, const std::vector<WorldInstance>& all, bool see_through);
    gl::Program program_;
    GLint u_view_proj_ = -1, u_eye_ = -1, u_light_ = -1, u_fog_ = -1, u_fog_range_ = -1;
    ShapeMesh meshes_[3];
    std::vector<WorldInstance> scratch_;
};

}  // namespace sufia
