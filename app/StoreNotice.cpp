/*
 * Asks the engine's store for its status on each call, so the strip shows or hides with no flag
 * kept here.
 */
#include "app/StoreNotice.h"

namespace sufia {

StoreNotice::StoreNotice(Engine& engine) : engine_(engine) {
    strip_.rect = kStrip;
    strip_.tint = {0.35f, 0.05f, 0.08f, 0.85f};
    strip_.blocks_pointer = false;
    words_.rect = {12, kStrip.y, kStrip.w - 24, kStrip.h};
    words_.size = 19;
    words_.color = {1, 0.92f, 0.85f, 1};
}

std::vector<UiEntry> StoreNotice::entries() {
    const IntStore* store = engine_.store();
    if (!store) return {};
    const StoreStatus status = store->status();
    if (!status.not_saving()) return {};
    words_.text = "Progress is not being saved\n" + status.why;
    // The entries point at this object's own members, so they must not outlive it.
    return {{{}, &strip_, nullptr, {}}, {{}, nullptr, &words_, {}}};
}

}  // namespace sufia
