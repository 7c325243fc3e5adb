#pragma once
// A small strip along the top of the window while progress is not being saved (the save
// file could not be used; see runtime/store/SqliteStore.h), so the player is not left to
// find out at the next start. It says why in a few words and takes no input.

#include <string>
#include <vector>

#include "engine/Engine.h"
#include "runtime/render/UiList.h"

namespace sufia {

class StoreNotice {
public:
    explicit StoreNotice(Engine& engine);
    // Nothing while the store saves.
    std::vector<UiEntry> entries();

    static constexpr Rect kStrip{0, 1232, 640, 48};  // the top right corner is the sound badge's

private:
    Engine& engine_;
    UiImage strip_;
    UiText words_;
};

}  // namespace sufia
