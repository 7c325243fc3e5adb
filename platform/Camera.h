#pragma once
// Camera: the object's world transform is the view; the field of view is vertical, in degrees.
// The window backend renders the active camera with the highest depth.

#include "platform/Component.h"

namespace sufia {

class Camera : public Behaviour<Camera> {
public:
    float field_of_view = 60.f;  // = 60; degrees, set by the scene or the game
    int depth = 0;               // = 0; among active cameras the highest renders
};

}  // namespace sufia
