/*
 * Turns the field camera while a press is held. The panel handlers set and clear TouchFlg, and
 * update reads it: the first held frame stores the anchor, later ones turn by the offset from it.
 * No turn happens before start sets modes to 1.
 */
#include "field/Contol.h"

namespace sufia {

bool Contol::inWindow(float a) { return (a >= 0.f && a <= kWindow) || (a >= 360.f - kWindow && a <= 360.f); }

void Contol::start() {
    fieldV = 50;
    fieldDt = 50;
    if (auto* cam = CamTG.get<Camera>()) cam->field_of_view = fieldV;
    if (TouchArea) TouchArea.set_active(false);
    Zflg = 0;
    TouchFlg = 0;
    modes = 1;
    batto = false;
}

void Contol::update() {
    const PointerState& p = pointer();
    if (modes != 1 || TouchFlg == 0 || (!p.held && Zflg == 0)) return;
    const float x = p.position.x;
    const float y = p.position.y;
    if (p.held) {
        if (Zflg == 0) {
            Zflg = 1;
            zahyoX = x;
            zahyoY = y;
        }
        if (CamTG) {
            const Euler now = euler_degrees(CamTG.rotation());
            const float step = frame_time() * kTurnRate;
            // Screen y grows upwards: moving up looks up (lower pitch); moving right turns right.
            const float pitch = now.pitch - ((y - zahyoY) / kOffsetDivisor) * step;
            // At 150 units right of the anchor, 150 / 300 * 200 gives 100 degrees a second, so a
            // 0.02 s frame adds 2 degrees.
            const float yaw = now.yaw + ((x - zahyoX) / kOffsetDivisor) * step;
            const Quat turned = from_euler_degrees(pitch, yaw, 0);
            const Euler back = euler_degrees(turned);
            // A raw sum such as -2 would fail inWindow, so the angles read back from the
            // quaternion are tested.
            if (!inWindow(back.pitch) || !inWindow(back.yaw)) return;
            CamTG.set_rotation(turned);
        }
    }
    if (p.released) Zflg = 0;
}

void Contol::TouchEnter() {
    TouchFlg = 1;
    if (TouchArea) TouchArea.set_active(true);
}

void Contol::TouchDowun() { TouchEnter(); }

void Contol::TouchExit() {
    Zflg = 0;
    TouchFlg = 0;
    if (TouchArea) TouchArea.set_active(false);
}

void Contol::TouchPus() { TouchExit(); }

}  // namespace sufia
