#pragma once
// TimeDel: removes (Del) or hides its own object Times seconds after each activation. With
// DelObject set it runs no timer and instead swaps objects on request (timeDelObject), for
// animation events and buttons of the scene.

#include <cstdint>

#include "platform/Game.h"

namespace sufia {

class TimeDel : public Behaviour<TimeDel> {
public:
    std::int32_t Times = 0;  // = 0; delay in whole seconds, set by the scene
    Object DelObject;        // = none; when set: no timer, the object timeDelObject hides
    Object ActiveObject;     // = none; the object timeDelObject shows, set by the scene
    bool Del = false;        // = false; at the end of the delay: destroy (true) or deactivate

    void on_activate() override;
    Routine StartCount();
    // Shows ActiveObject (when set), then hides DelObject (when set).
    void timeDelObject();
};

}  // namespace sufia
