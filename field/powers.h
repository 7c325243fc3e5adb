#pragma once
// powers: the first push of a freshly spawned field piece. Once, when the piece starts, its
// body gets 180 continuous-force pushes of frame time x 100 x 250 along its own forward
// (local z) axis, all in that one frame; nothing on later frames.

#include "platform/Game.h"

namespace sufia {

class powers : public Behaviour<powers> {
public:
    static constexpr int kPushes = 180;
    static constexpr float kScale = 100.f * 250.f;

    void start() override;
};

}  // namespace sufia
