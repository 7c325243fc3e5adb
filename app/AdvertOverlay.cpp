/*
 * Shows one of two adverts over the scene, a full-screen card or a bottom strip, and turns use of
 * the card's button into a skip. The constructor sets up everything that stays fixed, and
 * entries() then chooses by the adverts' current state and rewrites only the countdown text. Both
 * handle() and entries() reset the button when no card is showing.
 */
#include "app/AdvertOverlay.h"

#include <cmath>

namespace sufia {

namespace {
void words(UiText& t, std::string text, Rect rect, float size, Color colour, float outline = 0) {
    t.text = std::move(text);
    t.rect = rect;
    t.size = size;
    t.color = colour;
    t.outline = outline;
    t.outline_color = {0.08f, 0.05f, 0.2f, 1};
}
}  // namespace

AdvertOverlay::AdvertOverlay(Engine& engine) {
    banner_.texture = engine.texture("advert_banner");
    banner_.rect = kBanner;
    words(banner_words_, "sufia: line up, push coins", {56, 0, 580, 44}, 20, {1, 0.95f, 0.8f, 1});
    card_.texture = engine.texture("advert_card");
    card_.rect = {0, 0, 720, 1280};
    words(title_, "From the sufia team", {40, 1130, 640, 80}, 44, {1, 0.86f, 0.35f, 1}, 3);
    words(body_,
          "Coins pushed over the front edge fill your bank.\n\nThe time stage gives you 300 seconds: how "
          "many can you bank?",
          {70, 380, 580, 190}, 30, {0.92f, 0.93f, 1, 1}, 2);
    skip_.texture = engine.texture("button_grey");
    skip_.rect = kSkip;
    words(skip_words_, "Skip (no item)", kSkip, 28, {1, 1, 1, 1}, 2);
}

bool AdvertOverlay::handle(const SDL_Event& e, Size window) {
    HouseAdverts* ads = adverts_;
    if (!ads || !ads->video_showing()) {
        button_.reset();
        return false;
    }
    return button_.handle(e, window, kSkip, [ads] { ads->skip_video(); });
}

std::vector<UiEntry> AdvertOverlay::entries() {
    std::vector<UiEntry> out;
    HouseAdverts* ads = adverts_;
    if (!ads) return out;
    if (ads->video_showing()) button_.shown(SDL_GetTicks());
    else button_.reset();
    // The entries hold pointers to this object's members, not copies, so the overlay must outlive
    // the list, and the next call rewrites left_ under it.
    auto image = [&out](const UiImage& i) { out.push_back({{}, &i, nullptr, {}}); };
    auto text = [&out](const UiText& t) { out.push_back({{}, nullptr, &t, {}}); };
    if (ads->video_showing()) {
        image(card_);
        text(title_);
        text(body_);
        // Rounded up, so 4.2 seconds left reads as 5, and "1 s" stays until the time has fully run
        // out; from 0 down the other text takes over.
        const int left = static_cast<int>(std::ceil(ads->video_seconds_left()));
        words(left_, left > 0 ? "Your free item in " + std::to_string(left) + " s" : "Here it comes!",
              {40, 282, 640, 60}, 30, {1, 0.86f, 0.35f, 1}, 2);
        text(left_);
        image(skip_);
        text(skip_words_);
    } else if (ads->banner_visible()) {
        image(banner_);
        text(banner_words_);
    }
    return out;
}

}  // namespace sufia
