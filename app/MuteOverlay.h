#pragma once
// What the window shows of the M key's sound switch: a small crossed-out speaker in the top
// right corner for as long as the sound is off, and a short notice each time it is switched.

#include <string>
#include <vector>

#include "engine/Engine.h"
#include "runtime/render/UiList.h"

namespace sufia {

class MuteOverlay {
public:
    explicit MuteOverlay(Engine& engine);

    // The state at start-up: no notice.
    void set(bool muted) { muted_ = muted; }
    // A switch by the player: the new state, with its notice for a moment.
    void switched(bool muted);
    bool muted() const { return muted_; }
    bool notice_showing() const { return notice_frames_ > 0; }
    // What to draw over the scene this frame; each call is one displayed frame of the notice.
    std::vector<UiEntry> entries();

    static constexpr Rect kBadge{648, 1208, 60, 60};
    static constexpr int kNoticeFrames = 90;  // displayed frames, about 1.5 s

private:
    bool muted_ = false;
    int notice_frames_ = 0;
    UiImage badge_, notice_panel_;
    UiText notice_;
};

}  // namespace sufia
