/*
 * Times the removal or hiding of its object, or, when DelObject is set, leaves the work to
 * timeDelObject.
 */
#include "frontend/TimeDel.h"

namespace sufia {

void TimeDel::on_activate() {
    if (!DelObject) start_routine(&TimeDel::StartCount);
}

Routine TimeDel::StartCount() {
    co_await wait(Times);
    if (Del) destroy(object());
    else object().set_active(false);
}

void TimeDel::timeDelObject() {
    ActiveObject.set_active(true);
    DelObject.set_active(false);
}

}  // namespace sufia
