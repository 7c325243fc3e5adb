#pragma once
// Model: how an object looks in the 3D world when it is not a plain coin: field geometry
// (floor, pusher, walls), prize pieces, decorations. Drawn at the object's world position
// and rotation, its size multiplied by the object's world scale; lit by the scene's light.
// A rigid body without a model is drawn as its own shape (coins as coins).

#include "platform/Component.h"
#include "platform/Physics.h"

namespace sufia {

enum class Finish { Matte, Glossy, Metal };

class Model : public Behaviour<Model> {
public:
    Shape shape = Shape::Box;        // = box; set by the scene
    Vec3 size{1, 1, 1};              // = unit; box: full extents; cylinder: diameter, height
                                     //   (about local y), diameter, sphere: diameter in x, y, z
    Color color;                     // = white; alpha below 1 draws it see-through
    Finish finish = Finish::Glossy;  // = glossy; metal shines like a coin
};

}  // namespace sufia
