// Texts against their boxes as the window draws them, at the desktop's 720 x 1280 and at a
// phone's 390 and 320 CSS pixels wide (one window pixel a CSS pixel, texts no smaller than the
// screen's least legible size): the result panel's lines with the day's mark, the day's tag and
// the CHANCE banner on the field, the title's Quit, and the ranking's day headings. Each is
// measured as drawn (the rect its letters cover) against the box it is laid out in, and each
// box against its panel.

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "app/LeaderboardOverlay.h"
#include "runtime/config/Config.h"
#include "runtime/render/UiPass.h"
#include "runtime/services/LocalGameServices.h"
#include "tests/support/BoardState.h"
#include "tests/support/WindowStageFixture.h"

namespace sufia {
namespace {

struct WindowFit : boardtest::WindowStageFixture, ::testing::WithParamInterface<Size> {
    WindowFit() { window = GetParam(); }

    const std::vector<UiPass::DrawnText>& drawn() {
        host->renderer().ui().keep_drawn_texts(true);
        frames(1);
        return host->renderer().ui().drawn_texts();
    }
    // The text drawn with these words: inside its box (a hair for rounding), one line high,
    // the box inside `panel`; `whole`: not cut short to fit.
    void expect_fits(const std::string& words, Rect panel, bool whole = true) {
        SCOPED_TRACE(words);
        const std::vector<UiPass::DrawnText>& all = drawn();
        // (The one in that panel: the day's words show on the field and on the result.)
        const auto it = std::find_if(all.begin(), all.end(), [&](const UiPass::DrawnText& d) {
            return d.text == words && panel.contains({d.box.x + d.box.w / 2, d.box.y + d.box.h / 2});
        });
        ASSERT_NE(it, all.end()) << "not drawn in its panel";
        const Rect box = it->box, d = it->drawn;
        const float hair = 720.f / static_cast<float>(window.w);  // a window pixel
        EXPECT_GE(d.x, box.x - hair) << "starts left of its box";
        EXPECT_LE(d.x + d.w, box.x + box.w + hair) << "runs past its box: " << d.w << " in " << box.w;
        EXPECT_GE(d.y, box.y - hair) << "below its box";
        EXPECT_LE(d.y + d.h, box.y + box.h + hair) << "above its box, or more than one line (" << it->pixels << " px)";
        EXPECT_TRUE(box.x >= panel.x && box.y >= panel.y && box.x + box.w <= panel.x + panel.w &&
                    box.y + box.h <= panel.y + panel.h)
            << "its box " << box.x << "," << box.y << " " << box.w << "x" << box.h << " leaves its panel";
        if (whole) {
            EXPECT_EQ(it->shown, words) << "cut short";
        }
    }
};

// The result panel's inside, within its border; the field above the board.
constexpr Rect kResultInside{82, 312, 556, 428};
constexpr Rect kField{0, 640, 720, 640};

TEST_P(WindowFit, TheDaysStageAndItsResultKeepEveryLineInsideThePanel) {
    engine.set_run_day("2027-01-05");
    loadTime();
    expect_fits("Daily 2027-01-05", kField);
    b->ChancePanel.set_active(true);
    expect_fits("CHANCE", kField);

    // Time up with a standing as the device reports it while its replay is being checked.
    services.standing = {.known = true,
                         .score = 1234,
                         .best = 1234,
                         .rank = 1,
                         .entries = 1,
                         .check = Standing::Check::Pending,
                         .world_note = "offline"};
    engine.advance(3.0);
    boardtest::BoardState().seconds_left(1).apply(*b);
    ASSERT_TRUE(step_until(2.0, [&] { return b->EndFlag; }));
    engine.advance(3.0);
    ASSERT_TRUE(b->TimeUpset.active());
    expect_fits("Daily 2027-01-05", kResultInside);
    expect_fits("coins in your bank at time-up", kResultInside);
    expect_fits("Your best!", kResultInside);
    expect_fits("#1 of 1 on this device \u00b7 checking", kResultInside);
    expect_fits("World: offline", kResultInside);
    shot("window_fit_result_" + std::to_string(window.w) + ".png");
    // A standing as long as a save can make it: set smaller or cut, never over the border.
    services.standing = {.known = true,
                         .score = 12,
                         .best = 2147483647,
                         .rank = 99999,
                         .entries = 99999,
                         .check = Standing::Check::Rejected,
                         .world_rank = 123456,
                         .world_note = "not ranked (played under other rules)"};
    engine.advance(1.0);
    expect_fits("Your best: 2147483647", kResultInside);
    expect_fits("#99999 of 99999 on this device \u00b7 replay disagrees", kResultInside, false);
    expect_fits("World #123456  \u00b7  not ranked (played under other rules)", kResultInside, false);
}

// Where the host lets the game end itself (the desktop window): Quit on the title, and a
// press on it made of SDL mouse events ends the frame loop as closing the window does.
TEST_P(WindowFit, TheTitlesQuitFitsItsButtonAndEndsTheGame) {
    ASSERT_TRUE(engine.load_now("Top"));
    frames(2);
    EXPECT_FALSE(find_object("Quit")) << "a host that cannot end the game offers no Quit";
    engine.set_quit([] {
        SDL_Event e{};
        e.type = SDL_QUIT;
        SDL_PushEvent(&e);
    });
    ASSERT_TRUE(engine.load_now("Top"));
    frames(2);
    const Object quit = find_object("Quit");
    ASSERT_TRUE(quit);
    expect_fits("Quit", quit.get<UiImage>()->rect);
    const Rect r = quit.get<UiImage>()->rect;
    SDL_Delay(UiPointer::kSettleMs + 20);
    const Vec2 at{r.x + r.w / 2, r.y + r.h / 2};
    push_mouse(SDL_MOUSEMOTION, at);
    push_mouse(SDL_MOUSEBUTTONDOWN, at);
    push_mouse(SDL_MOUSEBUTTONUP, at);
    bool open = true;
    for (int i = 0; i < 5 && open; ++i) open = host->frame();
    EXPECT_FALSE(open) << "the window stays open";
}

TEST_P(WindowFit, TheRankingsDayHeadingsShareOneSizeOnOneLine) {
    LocalGameServices local{store.database(), "Ada", default_service_settings().leaderboard_id};
    engine.set_game_services(&local);
    host->show_leaderboard_of(&local);
    host->ranking().set_clock([] { return std::time_t{1'767'614'400}; });  // 2026-01-05, noon UTC
    host->ranking().show_daily(true);
    local.initialise({});
    local.activate();
    local.sign_in({});
    ASSERT_TRUE(engine.load_now("TopMenu"));
    frames(2);
    local.show_leaderboard();
    const std::vector<UiPass::DrawnText> all = drawn();
    const UiPass::DrawnText *today = nullptr, *yesterday = nullptr;
    for (const UiPass::DrawnText& d : all) {
        if (d.text == "Today 2026-01-05") today = &d;
        if (d.text == "Yesterday 2026-01-04") yesterday = &d;
    }
    ASSERT_TRUE(today && yesterday);
    EXPECT_EQ(today->pixels, yesterday->pixels) << "one size for both days";
    const Rect list{70, 240, 580, 700};
    expect_fits("Today 2026-01-05", list);
    expect_fits("Yesterday 2026-01-04", list);
}

INSTANTIATE_TEST_SUITE_P(Widths, WindowFit, ::testing::Values(Size{720, 1280}, Size{390, 693}, Size{320, 569}),
                         [](const ::testing::TestParamInfo<Size>& p) { return std::to_string(p.param.w); });

}  // namespace
}  // namespace sufia
