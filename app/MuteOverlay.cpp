/*
 * Draws the sound-off badge while muted and a notice after each switch. The notice lives for a
 * count of entries() calls, not for a time: switched() sets the count and each call takes one off
 * until none is left.
 */
#include "app/MuteOverlay.h"

namespace sufia {

MuteOverlay::MuteOverlay(Engine& engine) {
    badge_.texture = engine.texture("sound_off");
    badge_.rect = kBadge;
    badge_.blocks_pointer = false;
    notice_panel_.texture = engine.texture("items_usable");
    notice_panel_.rect = {210, 860, 300, 72};
    notice_.rect = notice_panel_.rect;
    notice_.size = 30;
    notice_.outline = 2;
    notice_.outline_color = {0.08f, 0.05f, 0.2f, 1};
}

void MuteOverlay::switched(bool muted) {
    muted_ = muted;
    // A switch during a notice starts the full count again.
    notice_frames_ = kNoticeFrames;
    notice_.text = muted ? "Sound off (M)" : "Sound on";
}

std::vector<UiEntry> MuteOverlay::entries() {
    std::vector<UiEntry> out;
    if (muted_) out.push_back({{}, &badge_, nullptr, {}});
    if (notice_frames_ > 0) {
        --notice_frames_;
        out.push_back({{}, &notice_panel_, nullptr, {}});
        out.push_back({{}, nullptr, &notice_, {}});
    }
    return out;
}

}  // namespace sufia
