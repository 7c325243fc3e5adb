#pragma once
// "WindowDemo": a small scene that shows what the window draws and plays before the game's
// own scenes exist: a coin field of static 3D models under its camera, a board of the seven
// spheres, a digit counter, and a button that plays a sound and counts its presses.

#include "platform/Game.h"

namespace sufia {

class WindowDemo : public Behaviour<WindowDemo> {
public:
    int clicks = 0;         // = 0; presses of the sound button so far
    bool hovered = false;   // = false; the pointer is on the button
    Object button;          // = set by the scene
    Object counter;         // = set by the scene; carries the SUJI_APP of the press count
    SoundClip press_sound;  // = set by the scene

    void Press();    // the button's click
    void HoverOn();  // its pointer area
    void HoverOff();
};

// Layout the window test checks against.
inline constexpr Rect kDemoButtonRect{220, 560, 280, 76};    // the sound button, on the canvas
inline constexpr Rect kDemoFieldViewport{0, 652, 720, 548};  // the 3D field, on the canvas
inline constexpr float kDemoCell = 96;                       // board cells: sphere_N at column, row below
inline constexpr Vec2 kDemoBoardOrigin{120, 40};             // bottom left of the bottom-left cell
// The colour of the sphere at column c, row r (row 0 at the bottom), 1..7.
inline int demo_sphere(int c, int r) { return (c + r * 2) % 7 + 1; }

void build_window_demo();

}  // namespace sufia
