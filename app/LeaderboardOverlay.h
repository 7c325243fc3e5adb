#pragma once
// What the window shows of the local leaderboard (runtime/services/LocalGameServices.h): while
// its screen is open, a full-screen board of the best ten scores with a close button. It takes
// the pointer and the back key until it is closed.

#include <SDL.h>

#include <vector>

#include "app/ModalButton.h"
#include "engine/Engine.h"
#include "runtime/render/Layout.h"
#include "runtime/render/UiList.h"
#include "runtime/services/LocalGameServices.h"

namespace sufia {

class LeaderboardOverlay {
public:
    explicit LeaderboardOverlay(Engine& engine);
    // The game services whose leaderboard screen it shows; none: nothing is shown.
    void set_services(LocalGameServices* services) { services_ = services; }

    bool handle(const SDL_Event& e, Size window);
    std::vector<UiEntry> entries();

    static constexpr int kRows = 10;
    static constexpr Rect kClose{230, 150, 260, 96};

private:
    LocalGameServices* services_ = nullptr;
    UiImage shade_, board_, trophy_, close_;
    UiText title_, empty_, close_words_;
    std::vector<UiImage> stripes_;
    std::vector<UiText> ranks_, names_, scores_;
    ModalButton button_;
};

}  // namespace sufia
