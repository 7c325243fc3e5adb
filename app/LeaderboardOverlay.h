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

    static constexpr float kRankSize = 30, kNameSize = 28, kScoreSize = 30;
    // Text is set no smaller than this share of its size; a score, smaller still, so that any
    // 64-bit score shows whole.
    static constexpr float kLeast = 0.6f, kLeastScore = 0.4f;
    const std::vector<UiText>& names() const { return names_; }
    const std::vector<UiText>& scores() const { return scores_; }

private:
    static void set_fitted(UiText& t, const std::string& text, float size, float least);
    LocalGameServices* services_ = nullptr;
    UiImage shade_, board_, trophy_, close_;
    UiText title_, empty_, close_words_;
    std::vector<UiImage> stripes_;
    std::vector<UiText> ranks_, names_, scores_;
    ModalButton button_;
};

}  // namespace sufia
