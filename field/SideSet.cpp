#include "field/SideSet.h"

#include <algorithm>

#include "field/FieldRules.h"
#include "frontend/SUJI_APP.h"

namespace sufia {

namespace {
void show(Object dsp, std::int32_t n) {
    if (auto* d = dsp.get<SUJI_APP>()) d->SujiSTS(n);
}
}  // namespace

void SideSet::start() {
    anim = object().get<Animator>();
    SideDsp.set_active(false);
    Opens = false;
}

void SideSet::fire(const char* trigger) {
    // Looked up afresh so that a copied component never drives its original's controller.
    anim = object().get<Animator>();
    if (anim) anim->set_trigger(trigger);
}

void SideSet::OpenStarts(i32 a) {
    if (Opens) {
        // Only an extension is capped; the opening itself takes a as it comes.
        const std::int64_t extended = static_cast<std::int64_t>(times) + a;
        times = static_cast<i32>(std::min<std::int64_t>(extended, field_rules::kPocketMaxSeconds));
        show(SideDsp, times);
        return;
    }
    Opens = true;
    times = a;
    fire("Open");
    start_routine(&SideSet::SCORE_AFTER);
    SideDsp.set_active(true);
}

Routine SideSet::SCORE_AFTER() {
    co_await wait(1.0);
    --times;
    show(SideDsp, times);
    if (times <= 0) {
        times = 0;
        Closed();
        co_return;
    }
    start_routine(&SideSet::SCORE_AFTER);
}

void SideSet::Closed() {
    fire("Retuns");
    Opens = false;
    SideDsp.set_active(false);
}

}  // namespace sufia
