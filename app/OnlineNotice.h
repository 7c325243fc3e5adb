#pragma once
// One line along the top of the title and the menu while the online leaderboard is out of
// reach or results wait to be sent (OnlineScores::status()), so the player knows their
// results are kept and will go later. Hidden in the stages and when all is sent.

#include <vector>

#include "engine/Engine.h"
#include "runtime/render/UiList.h"

namespace sufia {

class OnlineGameServices;

class OnlineNotice {
public:
    explicit OnlineNotice(Engine& engine) : engine_(engine) {
        strip_.rect = kStrip;
        strip_.tint = {0.05f, 0.1f, 0.3f, 0.8f};
        strip_.blocks_pointer = false;
        words_.rect = {12, kStrip.y, kStrip.w - 24, kStrip.h};
        words_.size = 19;
        words_.color = {0.9f, 0.95f, 1, 1};
    }
    void set_online(OnlineGameServices* online) { online_ = online; }
    std::vector<UiEntry> entries();
    const std::string& text() const { return words_.text; }  // the line last shown

    static constexpr Rect kStrip{0, 1196, 640, 36};  // under the store's notice

private:
    Engine& engine_;
    OnlineGameServices* online_ = nullptr;
    UiImage strip_;
    UiText words_;
    int frames_ = 0;
};

}  // namespace sufia
