#pragma once
// What the window shows of the desktop's house adverts (runtime/services/HouseAdverts.h): the
// banner strip along the bottom while a banner is up, and the rewarded "video" as a
// full-screen card with its seconds left and a skip button. While the card shows it takes
// the pointer and the back key: a skip (or Escape) closes it without the reward.

#include <SDL.h>

#include <string>
#include <vector>

#include "app/ModalButton.h"
#include "engine/Engine.h"
#include "runtime/render/Layout.h"
#include "runtime/render/UiList.h"
#include "runtime/services/HouseAdverts.h"

namespace sufia {

class AdvertOverlay {
public:
    explicit AdvertOverlay(Engine& engine);
    // The adverts it shows; none: nothing is shown.
    void set_adverts(HouseAdverts* adverts) { adverts_ = adverts; }

    // Takes the event when it is the card's; window: the window's size in window units.
    bool handle(const SDL_Event& e, Size window);
    // What to draw over the scene this frame.
    std::vector<UiEntry> entries();

    static constexpr Rect kBanner{0, 0, 720, 44};
    static constexpr Rect kSkip{200, 150, 320, 96};

private:
    HouseAdverts* adverts_ = nullptr;
    UiImage banner_, card_, skip_;
    UiText banner_words_, title_, body_, left_, skip_words_;
    ModalButton button_;
};

}  // namespace sufia
