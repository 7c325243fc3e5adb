#pragma once
// Camera: the object's world transform is the view; the field of view is vertical, in degrees.
// The window backend renders the active camera with the highest depth. The camera looks along
// its local +z with +y up, and +x is to the right on screen (so a positive yaw turns right and
// a positive pitch looks down, as euler_degrees reads them).

#include "platform/Component.h"

namespace sufia {

class Camera : public Behaviour<Camera> {
public:
    float field_of_view = 60.f;  // = 60; degrees, set by the scene or the game
    int depth = 0;               // = 0; among active cameras the highest renders
    // = whole canvas; the part of the 720 x 1280 canvas it draws into (canvas units, origin
    // bottom left). The view keeps that part's aspect.
    Rect viewport{0, 0, 720, 1280};
    Color background{0.06f, 0.07f, 0.12f, 1};  // = dark blue; the viewport's clear colour
};

}  // namespace sufia
