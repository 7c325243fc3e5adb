#include "app/LeaderboardOverlay.h"

#include <string>

#include "app/TextFit.h"

namespace sufia {

namespace {
constexpr Color kGold{1, 0.86f, 0.35f, 1};
constexpr Color kInk{0.08f, 0.05f, 0.2f, 1};

void words(UiText& t, Rect rect, float size, Color colour, TextAlign align = TextAlign::Center, float outline = 0) {
    t.rect = rect;
    t.size = size;
    t.color = colour;
    t.align = align;
    t.outline = outline;
    t.outline_color = kInk;
}
}  // namespace

LeaderboardOverlay::LeaderboardOverlay(Engine& engine)
    : stripes_(kRows), ranks_(kRows), names_(kRows), scores_(kRows) {
    shade_.rect = {0, 0, 720, 1280};
    shade_.tint = {0.02f, 0.02f, 0.08f, 0.7f};
    board_.texture = engine.texture("dialog");
    board_.rect = {30, 110, 660, 1100};
    trophy_.texture = engine.texture("trophy");
    trophy_.rect = {300, 1030, 120, 120};
    words(title_, {40, 940, 640, 80}, 52, kGold, TextAlign::Center, 3);
    title_.text = "Time stage ranking";
    words(empty_, {80, 560, 560, 200}, 30, {0.85f, 0.87f, 1, 1});
    empty_.text = "No scores yet.\nPlay the time stage: your bank at time-up lands here.";
    close_.texture = engine.texture("button_red");
    close_.rect = kClose;
    words(close_words_, kClose, 34, {1, 1, 1, 1}, TextAlign::Center, 2);
    close_words_.text = "Close";
    for (int i = 0; i < kRows; ++i) {
        const float y = 860 - 62.f * static_cast<float>(i);
        stripes_[static_cast<std::size_t>(i)].rect = {70, y, 580, 56};
        stripes_[static_cast<std::size_t>(i)].tint = i % 2 ? Color{1, 1, 1, 0.04f} : Color{1, 1, 1, 0.1f};
        const Color c = i == 0 ? kGold : Color{0.92f, 0.93f, 1, 1};
        words(ranks_[static_cast<std::size_t>(i)], {80, y, 70, 56}, kRankSize, c, TextAlign::Right);
        words(names_[static_cast<std::size_t>(i)], {165, y, 290, 56}, kNameSize, c, TextAlign::Left);
        words(scores_[static_cast<std::size_t>(i)], {465, y, 175, 56}, kScoreSize, c, TextAlign::Right);
    }
}

void LeaderboardOverlay::set_fitted(UiText& t, const std::string& text, float size, float least) {
    const FittedLine line = fit_line(text, t.rect.w, size, size * least);
    t.text = line.text;
    t.size = line.size;
}

bool LeaderboardOverlay::handle(const SDL_Event& e, Size window) {
    LocalGameServices* s = services_;
    if (!s || !s->screen_open()) {
        button_.reset();
        return false;
    }
    return button_.handle(e, window, kClose, [s] { s->close_screen(); });
}

std::vector<UiEntry> LeaderboardOverlay::entries() {
    std::vector<UiEntry> out;
    LocalGameServices* s = services_;
    if (!s || !s->screen_open()) {
        button_.reset();
        return out;
    }
    button_.shown(SDL_GetTicks());
    auto image = [&out](const UiImage& i) { out.push_back({{}, &i, nullptr, {}}); };
    auto text = [&out](const UiText& t) { out.push_back({{}, nullptr, &t, {}}); };
    image(shade_);
    image(board_);
    image(trophy_);
    text(title_);
    const auto& rows = s->screen_rows();
    if (rows.empty()) text(empty_);
    for (std::size_t i = 0; i < rows.size() && i < static_cast<std::size_t>(kRows); ++i) {
        // Each on one line in its own place: a long name or a huge score is set smaller, and a
        // name that still does not fit is cut (its tick kept).
        set_fitted(ranks_[i], std::to_string(rows[i].rank) + ".", kRankSize, kLeast);
        set_fitted(scores_[i], std::to_string(rows[i].score), kScoreSize, kLeastScore);
        // A tick: the score's replay re-ran to it (sufia --verify).
        const std::string tick = rows[i].verified ? " \u2713" : "";
        const float name_room = names_[i].rect.w - line_width(tick, kNameSize);
        const FittedLine name = fit_line(rows[i].player, name_room, kNameSize, kNameSize * kLeast);
        names_[i].text = name.text + tick;
        names_[i].size = name.size;
        image(stripes_[i]);
        text(ranks_[i]);
        text(names_[i]);
        text(scores_[i]);
    }
    image(close_);
    text(close_words_);
    return out;
}

}  // namespace sufia
