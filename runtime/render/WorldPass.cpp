/*
 * Turns the world's active objects into per-shape lists of instances and draws them with one lit,
 * fogged shader. collect_world() picks the camera and fills the lists, draw() sets up the
 * viewport, matrices, light and fog, and draw_shape() uploads and draws one shape's share. init()
 * has to succeed with a GL context current before any drawing, since it makes the program and the
 * vertex arrays the later calls bind. The order box, cylinder, sphere ties the lists to the
 * meshes, and the layout of WorldInstance ties the lists to the vertex shader.
 */
#include "runtime/render/WorldPass.h"

#include <algorithm>
#include <cmath>
#include <cstddef>
#include <glm/glm.hpp>
#include <glm/gtc/matrix_transform.hpp>
#include <glm/gtc/type_ptr.hpp>

#include "runtime/render/Meshes.h"

namespace sufia {

namespace {

// The text has no #version line; shader_preamble() holds one for each target. turn() rotates by a
// quaternion without building a matrix and needs q to be of unit length. Normals are divided by
// the scale, not multiplied, so that they stay perpendicular to a surface stretched unevenly; the
// 1e-5 floor prevents a division by zero on a flattened axis.
const char* kVertex = R"(layout(location = 0) in vec3 a_pos;
layout(location = 1) in vec3 a_normal;
layout(location = 2) in vec3 i_pos;
layout(location = 3) in vec4 i_rot;
layout(location = 4) in vec3 i_scale;
layout(location = 5) in vec4 i_color;
layout(location = 6) in vec2 i_params;
uniform mat4 u_view_proj;
out vec3 v_world;
out vec3 v_normal;
out vec3 v_local;
out vec3 v_local_normal;
out vec4 v_color;
flat out vec2 v_params;
vec3 turn(vec4 q, vec3 v) {
    vec3 t = 2.0 * cross(q.xyz, v);
    return v + q.w * t + cross(q.xyz, t);
}
void main() {
    vec3 p = i_pos + turn(i_rot, a_pos * i_scale);
    v_world = p;
    v_normal = turn(i_rot, a_normal / max(abs(i_scale), vec3(1e-5)));
    v_local = a_pos;
    v_local_normal = a_normal;
    v_color = i_color;
    v_params = i_params;
    gl_Position = u_view_proj * vec4(p, 1.0);
}
)";

// On a coin's face r runs from 0 at the centre to 1 at the edge of a mesh of radius 0.5: relief is
// 1.06 at r = 0, 0.7 on the ring at r = 0.76 and 0.65 on the rim from r = 0.92. The roll-off turns
// a peak of 1.0 into about 0.97 and approaches 1 without passing it. The colour leaves multiplied
// by its alpha, which the blend function in draw() relies on.
const char* kFragment = R"(in vec3 v_world;
in vec3 v_normal;
in vec3 v_local;
in vec3 v_local_normal;
in vec4 v_color;
flat in vec2 v_params;
uniform vec3 u_eye;
uniform vec3 u_light;
uniform vec3 u_fog;
uniform vec2 u_fog_range;
out vec4 frag;
void main() {
    vec3 n = normalize(v_normal);
    if (!gl_FrontFacing) n = -n;
    vec3 base = v_color.rgb;
    // Coin: an embossed ring, a brighter centre and a bevelled rim on the faces, a darker milled
    // edge. It is laid on after the lighting and its roll-off: a face that takes the highlight
    // whole (a flat face has one normal) would otherwise lose it all to the roll-off and show
    // as a flat pale disc with no rim.
    float relief = 1.0;
    if (v_params.x > 0.5) {
        if (abs(v_local_normal.y) > 0.5) {
            float r = length(v_local.xz) * 2.0;
            float ring = smoothstep(0.68, 0.72, r) * (1.0 - smoothstep(0.80, 0.84, r));
            float rim = smoothstep(0.86, 0.92, r);
            relief = (1.0 - 0.3 * ring) * (1.0 - 0.35 * rim) * (1.0 + 0.06 * (1.0 - smoothstep(0.3, 0.36, r)));
        } else {
            relief = 0.62;
        }
    }
    float finish = v_params.y;
    vec3 l = normalize(u_light);
    vec3 v = normalize(u_eye - v_world);
    vec3 h = normalize(l + v);
    float diffuse = max(dot(n, l), 0.0);
    float sky = 0.5 + 0.5 * n.y;
    vec3 ambient = mix(vec3(0.16, 0.15, 0.14), vec3(0.38, 0.41, 0.5), sky);
    float fill = max(dot(n, normalize(vec3(0.7, 0.25, 0.5))), 0.0) * 0.22;
    float shine = finish > 1.5 ? 40.0 : (finish > 0.5 ? 28.0 : 6.0);
    float strength = finish > 1.5 ? 0.9 : (finish > 0.5 ? 0.35 : 0.03);
    // A metal's highlight takes the metal's own colour (a gold coin glints gold, not white).
    vec3 tone = finish > 1.5 ? mix(base, vec3(1.0), 0.15) : vec3(1.0);
    float specular = diffuse > 0.0 ? pow(max(dot(n, h), 0.0), shine) * strength : 0.0;
    vec3 col = base * (ambient + diffuse * vec3(1.0, 0.97, 0.9) * 0.85 + fill) + specular * tone;
    if (finish > 1.5) col += base * pow(1.0 - max(dot(n, v), 0.0), 3.0) * 0.4;
    // Channels clipped one by one turn a brightly lit gold face pale, nearly white: instead the
    // brightest channel rolls off smoothly towards full and the others keep their share of it.
    float peak = max(col.r, max(col.g, col.b));
    if (peak > 0.92) col *= (0.92 + 0.08 * (1.0 - exp((0.92 - peak) / 0.08))) / peak;
    col *= relief;
    float d = length(u_eye - v_world);
    col = mix(col, u_fog, clamp((d - u_fog_range.x) / max(u_fog_range.y - u_fog_range.x, 1e-3), 0.0, 0.6));
    frag = vec4(col * v_color.a, v_color.a);
}
)";

const Color kCoin{0.93f, 0.75f, 0.3f, 1};
const Color kBody{0.75f, 0.76f, 0.78f, 1};

// Style and finish travel as floats because they share one vec2 attribute; the shader tells the
// finishes apart at 0.5 and 1.5, so the numeric values of Finish matter here.
WorldInstance instance(Object o, Vec3 size, Color c, float style, Finish f) {
    World* w = o.world();
    const Vec3 p = o.position();
    const Quat q = o.rotation();
    const Vec3 s = w->scale(o);
    return {{p.x, p.y, p.z},
            {q.x, q.y, q.z, q.w},
            {size.x * s.x, size.y * s.y, size.z * s.z},
            {c.r, c.g, c.b, c.a},
            style,
            static_cast<float>(static_cast<int>(f))};
}

}  // namespace

// The list points at the camera component instead of copying it, so it must be drawn while that
// component still exists.
WorldDrawList collect_world(World& world) {
    WorldDrawList list;
    int best = 0;
    for (Object o : world.objects()) {
        if (!o.active()) continue;
        if (const Camera* cam = o.get<Camera>()) {
            // The first active camera is taken whatever its depth, so a lone camera at depth -5
            // works although best starts at 0. On equal depths the one met first stays.
            if (!list.camera || cam->depth > best) {
                list.camera = cam;
                list.camera_object = o;
                best = cam->depth;
            }
        }
        if (const Model* m = o.get<Model>()) {
            // A Model with alpha 0 hides the object completely: the RigidBody branch below is not
            // tried, because the object does have a Model.
            if (m->color.a > 0)
                list.shapes[static_cast<int>(m->shape)].push_back(instance(o, m->size, m->color, 0, m->finish));
        } else if (const RigidBody* b = o.get<RigidBody>()) {
            Vec3 size = b->size;
            // Cylinders and spheres take their width from x alone, so a body sized {2, 0.2, 5} is
            // drawn as a round disc 2 wide, before the object's own scale is applied.
            if (b->shape == Shape::Cylinder) size = {size.x, size.y, size.x};
            if (b->shape == Shape::Sphere) size = {size.x, size.x, size.x};
            const bool coin = b->shape == Shape::Cylinder;
            list.shapes[static_cast<int>(b->shape)].push_back(
                instance(o, size, coin ? kCoin : kBody, coin ? 1.f : 0.f, coin ? Finish::Metal : Finish::Glossy));
        }
    }
    return list;
}

bool WorldPass::init(std::string& error) {
    program_ = gl::Program(gl::program(kVertex, kFragment, error));
    if (!program_) return false;
    // A uniform that is not found gives -1, which glUniform calls ignore without an error.
    u_view_proj_ = glGetUniformLocation(program_.get(), "u_view_proj");
    u_eye_ = glGetUniformLocation(program_.get(), "u_eye");
    u_light_ = glGetUniformLocation(program_.get(), "u_light");
    u_fog_ = glGetUniformLocation(program_.get(), "u_fog");
    u_fog_range_ = glGetUniformLocation(program_.get(), "u_fog_range");
    // This order must match the indices of WorldDrawList::shapes, as draw() pairs meshes_[s] with
    // list.shapes[s].
    const Mesh meshes[3] = {box_mesh(), cylinder_mesh(20), sphere_mesh(12, 20)};
    for (int i = 0; i < 3; ++i) {
        ShapeMesh& m = meshes_[i];
        m.vao = gl::make_vertex_array();
        m.vertices = gl::make_buffer();
        m.indices = gl::make_buffer();
        m.instances = gl::make_buffer();
        m.index_count = static_cast<GLsizei>(meshes[i].indices.size());
        // The vertex array is bound first because it records the attribute setup and the index
        // buffer binding that follow.
        glBindVertexArray(m.vao.get());
        glBindBuffer(GL_ARRAY_BUFFER, m.vertices.get());
        glBufferData(GL_ARRAY_BUFFER, static_cast<GLsizeiptr>(meshes[i].vertices.size() * sizeof(MeshVertex)),
                     meshes[i].vertices.data(), GL_STATIC_DRAW);
        glEnableVertexAttribArray(0);
        glVertexAttribPointer(0, 3, GL_FLOAT, GL_FALSE, sizeof(MeshVertex), reinterpret_cast<void*>(0));
        glEnableVertexAttribArray(1);
        glVertexAttribPointer(1, 3, GL_FLOAT, GL_FALSE, sizeof(MeshVertex),
                              reinterpret_cast<void*>(offsetof(MeshVertex, nx)));
        glBindBuffer(GL_ELEMENT_ARRAY_BUFFER, m.indices.get());
        // The 16-bit indices go with GL_UNSIGNED_SHORT in draw_shape(); a mesh with more than
        // 65536 vertices would need both changed.
        glBufferData(GL_ELEMENT_ARRAY_BUFFER, static_cast<GLsizeiptr>(meshes[i].indices.size() * sizeof(std::uint16_t)),
                     meshes[i].indices.data(), GL_STATIC_DRAW);
        // Each glVertexAttribPointer call captures the array buffer bound at that moment:
        // locations 0 and 1 keep reading the mesh, while 2 to 6 read this buffer. It gets its
        // storage at the first draw, as capacity starts at 0.
        glBindBuffer(GL_ARRAY_BUFFER, m.instances.get());
        struct Attr {
            GLuint loc;
            GLint n;
            std::size_t offset;
        };
        // Locations and sizes repeat the layout in kVertex. Location 6 reads two floats starting
        // at style, so finish must stay directly behind it in WorldInstance.
        const Attr attrs[] = {{2, 3, offsetof(WorldInstance, pos)},
                              {3, 4, offsetof(WorldInstance, rot)},
                              {4, 3, offsetof(WorldInstance, scale)},
                              {5, 4, offsetof(WorldInstance, color)},
                              {6, 2, offsetof(WorldInstance, style)}};
        for (const Attr& a : attrs) {
            glEnableVertexAttribArray(a.loc);
            glVertexAttribPointer(a.loc, a.n, GL_FLOAT, GL_FALSE, sizeof(WorldInstance),
                                  reinterpret_cast<void*>(a.offset));
            // Divisor 1 advances the attribute once per instance instead of once per vertex.
            glVertexAttribDivisor(a.loc, 1);
        }
    }
    glBindVertexArray(0);
    return true;
}

// Filters one shape's instances into scratch_, whose memory is reused between calls, and draws
// those that belong to the current half of the frame.
void WorldPass::draw_shape(ShapeMesh& m, const std::vector<WorldInstance>& all, bool see_through) {
    scratch_.clear();
    for (const WorldInstance& i : all)
        if ((i.color[3] < 1.f) == see_through) scratch_.push_back(i);
    if (scratch_.empty()) return;
    glBindVertexArray(m.vao.get());
    glBindBuffer(GL_ARRAY_BUFFER, m.instances.get());
    const auto bytes = static_cast<GLsizeiptr>(scratch_.size() * sizeof(WorldInstance));
    // Capacity counts instances, not bytes. Doubling spares reallocations: 100 instances reserve
    // room for 200, so a later 150 fit without a new buffer.
    if (scratch_.size() > m.capacity) {
        m.capacity = scratch_.size() * 2;
        glBufferData(GL_ARRAY_BUFFER, static_cast<GLsizeiptr>(m.capacity * sizeof(WorldInstance)), nullptr,
                     GL_STREAM_DRAW);
    }
    glBufferSubData(GL_ARRAY_BUFFER, 0, bytes, scratch_.data());
    glDrawElementsInstanced(GL_TRIANGLES, m.index_count, GL_UNSIGNED_SHORT, nullptr,
                            static_cast<GLsizei>(scratch_.size()));
}

void WorldPass::draw(World& world, Size drawable) { draw(collect_world(world), drawable); }

void WorldPass::draw(const WorldDrawList& list, Size drawable) {
    if (!list.camera) return;
    const Camera& cam = *list.camera;
    const PixelRect own = canvas_part(drawable, cam.viewport);
    if (own.w <= 0 || own.h <= 0) return;
    // Canvas units the view grows by below and above (a canvas filling a taller screen).
    const CanvasSpan span = shown_span(drawable);
    // A viewport within half a canvas unit of an edge counts as touching it. With span.lo at -100,
    // a viewport starting at y = 0 grows by 100 units below.
    const float grow_below = cam.viewport.y <= 0.5f ? -span.lo : 0.f;
    const float grow_above = cam.viewport.y + cam.viewport.h >= kCanvasHeight - 0.5f ? span.hi - kCanvasHeight : 0.f;
    PixelRect vp = own;
    if (grow_below > 0 || grow_above > 0) {
        vp = canvas_part(drawable, {cam.viewport.x, cam.viewport.y - grow_below, cam.viewport.w,
                                    cam.viewport.h + grow_below + grow_above});
        // Keeps the grown rectangle inside the drawable.
        vp.y = std::max(vp.y, 0);
        vp.h = std::min(vp.h, drawable.h - vp.y);
    }
    // glClear ignores the viewport, so the scissor is what confines the clear to this camera's
    // rectangle.
    glEnable(GL_SCISSOR_TEST);
    glScissor(vp.x, vp.y, vp.w, vp.h);
    glViewport(vp.x, vp.y, vp.w, vp.h);
    glClearColor(cam.background.r, cam.background.g, cam.background.b, 1);
    glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);

    // The world reads x right, y up, z forward (away from the viewer); eye space looks down
    // -z, so the view flips z. That mirror turns the meshes' winding, hence front = clockwise.
    const Vec3 eye = list.camera_object.position();
    const Quat q = list.camera_object.rotation();
    const Vec3 r = q.rotate({1, 0, 0}), u = q.rotate({0, 1, 0}), f = q.rotate({0, 0, 1});
    // glm indexes as [column][row]: r, u and -f fill the rows, and the last column holds minus
    // each row's dot product with the eye. With the eye at z = -10 looking along +z, the origin
    // lands at eye-space z = -10, ten units ahead.
    glm::mat4 view(1.f);
    view[0][0] = r.x;
    view[1][0] = r.y;
    view[2][0] = r.z;
    view[0][1] = u.x;
    view[1][1] = u.y;
    view[2][1] = u.z;
    view[0][2] = -f.x;
    view[1][2] = -f.y;
    view[2][2] = -f.z;
    view[3][0] = -(r.x * eye.x + r.y * eye.y + r.z * eye.z);
    view[3][1] = -(u.x * eye.x + u.y * eye.y + u.z * eye.z);
    view[3][2] = f.x * eye.x + f.y * eye.y + f.z * eye.z;
    // The viewport's own frustum (its aspect), its top and bottom moved out by what it grew.
    const float fov = glm::radians(std::clamp(cam.field_of_view, 1.f, 170.f));
    constexpr float kNear = 0.05f, kFar = 400.f;
    const float half_h = std::tan(fov / 2) * kNear;
    const float half_w = half_h * static_cast<float>(own.w) / static_cast<float>(own.h);
    // Near-plane height of one canvas unit. For a viewport 1000 units high that grows 100 below,
    // the bottom moves from -half_h to -1.2 * half_h, so what was already visible keeps its size
    // and place.
    const float per_unit = 2 * half_h / std::max(cam.viewport.h, 1.f);
    const glm::mat4 proj = glm::frustum(-half_w, half_w, -half_h - grow_below * per_unit,
                                        half_h + grow_above * per_unit, kNear, kFar);
    const glm::mat4 vpm = proj * view;

    glUseProgram(program_.get());
    glUniformMatrix4fv(u_view_proj_, 1, GL_FALSE, glm::value_ptr(vpm));
    glUniform3f(u_eye_, eye.x, eye.y, eye.z);
    // Key light from above, a little left and from behind the viewer, turning with the
    // camera's heading so that what faces the viewer is lit however the scene is laid out.
    const float fl = std::hypot(f.x, f.z), rl = std::hypot(r.x, r.z);
    // Looking straight up or down leaves the heading without a length, so a fixed axis replaces it
    // instead of a division by zero.
    const Vec3 fh = fl > 1e-4f ? Vec3{f.x / fl, 0, f.z / fl} : Vec3{0, 0, 1};
    const Vec3 rh = rl > 1e-4f ? Vec3{r.x / rl, 0, r.z / rl} : Vec3{1, 0, 0};
    const Vec3 light = rh * -0.35f + Vec3{0, 0.9f, 0} + fh * -0.55f;
    glUniform3f(u_light_, light.x, light.y, light.z);
    // Fog takes the clear colour, so distant objects fade towards the background. The shader caps
    // the mix at 0.6, reached at 25 + 0.6 * 95 = 82 units.
    glUniform3f(u_fog_, cam.background.r, cam.background.g, cam.background.b);
    glUniform2f(u_fog_range_, 25.f, 120.f);

    glEnable(GL_DEPTH_TEST);
    glDepthFunc(GL_LESS);
    glEnable(GL_CULL_FACE);
    glCullFace(GL_BACK);
    glFrontFace(GL_CW);
    glDisable(GL_BLEND);
    glDepthMask(GL_TRUE);
    for (int s = 0; s < 3; ++s) draw_shape(meshes_[s], list.shapes[s], false);
    glEnable(GL_BLEND);
    // Suits colours already multiplied by alpha: 0.8 at alpha 0.5 arrives as 0.4 and over 0.2
    // gives 0.4 + 0.1 = 0.5.
    glBlendFunc(GL_ONE, GL_ONE_MINUS_SRC_ALPHA);
    glDepthMask(GL_FALSE);
    for (int s = 0; s < 3; ++s) draw_shape(meshes_[s], list.shapes[s], true);
    // Must be restored, since glClear leaves the depth buffer untouched while depth writes are
    // off, and the next frame would test against old depths. Blending stays enabled on return.
    glDepthMask(GL_TRUE);
    glDisable(GL_DEPTH_TEST);
    glDisable(GL_CULL_FACE);
    glDisable(GL_SCISSOR_TEST);
    glBindVertexArray(0);
}

}  // namespace sufia
