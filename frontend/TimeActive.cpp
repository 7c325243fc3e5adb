#include "frontend/TimeActive.h"

namespace sufia {

namespace {
// Elements 1..count of the list; a count beyond the list stops at its end.
void SetRange(const std::vector<Object>& list, std::int32_t count, bool on) {
    for (std::int32_t i = 1; i <= count && static_cast<std::size_t>(i) < list.size(); ++i)
        list[static_cast<std::size_t>(i)].set_active(on);
}
}  // namespace

void TimeActive::on_activate() { start_routine(&TimeActive::StartCount); }

Routine TimeActive::StartCount() {
    co_await wait(Times);
    SetRange(ActivOnObj, OnCount, true);
    SetRange(ActivOnOff, OffCount, false);
}

}  // namespace sufia
