/*
 * Flies an icon to TG by stepping each axis until it reaches or passes the target, then pays the
 * score and switches the icon off. OnStartMov has to run first, since it fixes the directions and
 * speeds that update relies on.
 */
#include "board/MovSufia.h"

#include <algorithm>
#include <cmath>

#include "board/Flower.h"
#include "board/SufiaData.h"
#include "field/CoinMain.h"

namespace sufia {

void MovSufia::OnStartMov() {
    XEnd = false;
    YEnd = false;
    Moves = false;
    const Vec3 me = object().local_position();
    const Vec3 target = TG.local_position();
    Xpos = target.x > me.x;
    KmX = std::fabs(target.x - me.x);
    Ypos = target.y > me.y;
    KmY = std::fabs(target.y - me.y);
    Moves = true;
}

void MovSufia::update() {
    if (!Moves) return;
    if (XEnd && YEnd) {
        EndSts();
        return;
    }
    const Object self = object();
    const Vec3 target = TG.local_position();
    const float dt = frame_time();
    if (!XEnd) {
        const Vec3 p = self.local_position();
        // Nothing clamps the step: with KmX 200 and a frame of 0.02 s it is 4 units, so the icon
        // may stop up to that far past the target.
        if (Xpos ? target.x > p.x : target.x < p.x) self.set_local_position({p.x + (Xpos ? dt : -dt) * KmX, p.y, 0});
        else XEnd = true;
    }
    if (!YEnd) {
        const Vec3 p = self.local_position();
        if (Ypos ? target.y > p.y : target.y < p.y) self.set_local_position({p.x, p.y + (Ypos ? dt : -dt) * KmY, 0});
        else YEnd = true;
    }
}

void MovSufia::EndSts() {
    Moves = false;  // one payment per flight
    if (auto* field = CoinMains.get<CoinMain>()) {
        // Added in 64 bits so that the sum cannot overflow before it is capped at kMaxBank.
        const std::int64_t owed = static_cast<std::int64_t>(field->CoinPay) + score;
        field->CoinPay = static_cast<std::int32_t>(std::min<std::int64_t>(owed, CoinMain::kMaxBank));
    }
    if (auto* flower = TG.get<Flower>()) flower->StartMov(score);
    if (auto* board = SufiaMains.get<SufiaData>()) board->ReturnSufia(IDs);
    object().set_active(false);
}

}  // namespace sufia
