#pragma once
// Contol: looking around the medal field. Pressing on the touch panel and dragging turns the
// field camera like a joystick: the turn speed follows the pointer's offset from where the
// press began (300 canvas units of offset turn 200 degrees a second, on any window size), and holding the finger away
// keeps turning until a limit. Pitch and yaw both stay within 50 degrees of their rest
// direction (0..50 or 310..360); a step that would leave either window changes neither. The
// scene binds the four handlers to the panel's pointer events.

#include <cstdint>

#include "platform/Game.h"

namespace sufia {

class Contol : public Behaviour<Contol> {
public:
    using i32 = std::int32_t;

    Object CamTG;        // = none; set by the scene: carries the field camera
    Object TouchArea;    // = none; set by the scene, optional: shown while over the panel
    Object coinPoint;    // = none; set by the scene, not used
    float zahyoX = 0;    // = 0; pointer x (canvas units) where the current press began
    float zahyoY = 0;    // = 0; pointer y (canvas units) where the current press began
    i32 Zflg = 0;        // = 0; 1 while a drag is under way (its anchor is set)
    i32 TouchFlg = 0;    // = 0; 1 while the pointer is on the touch panel
    float MouseY = 0;    // = 0; not used
    float MouseX = 0;    // = 0; not used
    float fieldV = 50;   // = 50 at start: the camera's field of view, degrees
    float fieldDt = 50;  // = 50 at start; not used otherwise
    bool batto = false;  // = false at start; not used otherwise

    static constexpr float kOffsetDivisor = 300.f;  // canvas units
    static constexpr float kTurnRate = 200.f;       // degrees per second at the divisor
    static constexpr float kWindow = 50.f;          // degrees either side of 0

    // True when a normalised angle lies in 0..50 or 310..360, ends included.
    static bool inWindow(float degrees);

    void start() override;
    void update() override;
    void TouchEnter();
    void TouchDowun();
    void TouchExit();
    void TouchPus();

private:
    i32 modes = 0;  // = 0; 1 from start: the drag works only while it is 1
};

}  // namespace sufia
