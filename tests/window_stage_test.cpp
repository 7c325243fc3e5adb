// The stages and menus in a real window on SDL's off-screen driver: the medal stage drawn as
// its layout says (25 spheres of the board's colours at the cell centres, a field drawn in
// the upper half), a tap-tap swap made of real SDL mouse events that costs 3 coins, and the
// back key (Escape) opening and closing the exit window and stepping back through the menu.
// Screenshots stay in the build folder. Skipped only where no OpenGL 3.3 context exists.

#include <gtest/gtest.h>

#include <memory>
#include <set>
#include <string>

#include "app/WindowHost.h"
#include "board/SufiaData.h"
#include "field/CoinMain.h"
#include "runtime/config/Config.h"
#include "runtime/physics/OdePhysics.h"
#include "runtime/services/LocalGameServices.h"
#include "runtime/input/UiPointer.h"
#include "runtime/render/Layout.h"
#include "scenes/FieldLooks.h"
#include "scenes/Stage.h"
#include "tests/support/WindowStageFixture.h"

namespace sufia {
namespace {

using boardtest::kNoLines;


struct Rgb {
    int r, g, b;
};

struct WindowStage : boardtest::WindowStageFixture {
    void escape() {
        SDL_Event e{};
        e.type = SDL_KEYDOWN;
        e.key.keysym.sym = SDLK_ESCAPE;
        SDL_PushEvent(&e);
        frames(1);
    }
    static Rgb at(const FramePixels& f, Vec2 canvas) {
        const Vec2 p = from_canvas({f.width, f.height}, canvas);
        const unsigned char* q = f.at(static_cast<int>(p.x), static_cast<int>(p.y));
        return {q[0], q[1], q[2]};
    }
    // The front edge in sight above the bank counter and the pool view (they end at 720), so
    // that coins are seen going over it: rows of the canvas where the shaded face of its gold
    // lip runs right across the field's lower part.
    static int front_edge_rows(const FramePixels& f) {
        int rows = 0;
        for (float y = 722; y <= 840; y += 1) {
            int lip = 0;
            for (float x = 200; x <= 520; x += 8) {
                const Rgb px = at(f, {x, y});
                lip += px.r > 110 && px.r < 180 && px.b < 60 && px.r > px.b + 70;
            }
            rows += lip >= 37;
        }
        return rows;
    }
};

// A phone taller than the canvas: the page fills its screen and the field's view grows upward.
struct WindowStageTall : WindowStage {
    WindowStageTall() {
        window = {390, 844};
        fill_tall = true;
    }
};

TEST_F(WindowStageTall, TheFieldsViewGrowsUpwardAndKeepsTheFrontEdgeInSight) {
    loadMedal(kNoLines);
    engine.advance(3);
    frames(1);
    const FramePixels f = shot("window_medal_stage_tall.png");
    EXPECT_GT(letterbox({f.width, f.height}).h, 0);
    EXPECT_LT(shown_span({f.width, f.height}).lo, 1.f) << "the canvas sits at the bottom";
    EXPECT_GT(shown_span({f.width, f.height}).hi, 1400.f) << "the view has grown upward";
    EXPECT_GE(front_edge_rows(f), 3) << "no front edge across the field between 722 and 840";
}

// Hue classes of the five normal sphere colours, sampled left of the symbol, where the light falls.
bool looks_like(int colour, Rgb c) {
    switch (colour) {
    case 1: return c.r > c.g + 60 && c.r > c.b + 60;  // red
    case 2: return c.b > c.r + 60 && c.b > c.g + 20;  // blue
    case 3: return c.g > c.r + 40 && c.g > c.b + 30;  // green
    case 4: return c.r > c.b + 80 && c.g > c.b + 80;  // yellow
    case 5: return c.r > c.g + 40 && c.b > c.g + 40;  // purple
    default: return false;
    }
}

TEST_F(WindowStage, MedalStageShowsTheBoardWhereItsLayoutPutsItAndTheFieldAbove) {
    store.set("Coins", 50);
    loadMedal(kNoLines);
    engine.advance(3);
    frames(1);
    const FramePixels f = shot("window_medal_stage.png");
    ASSERT_EQ(f.width, kWindow.w);
    ASSERT_EQ(f.height, kWindow.h);

    for (int c = 1; c <= board_rules::kCells; ++c) {
        const Vec2 centre = stage_layout::cell_centre(c);
        const Rgb px = at(f, {centre.x - 26, centre.y});
        const int colour = b->sufiaColor[static_cast<std::size_t>(c)];
        EXPECT_TRUE(looks_like(colour, px))
            << "cell " << c << " should show colour " << colour << ", shows " << px.r << "," << px.g << "," << px.b;
    }

    // The field: its viewport is drawn (hardly any of the camera's clear colour left) and
    // the floor shows in its middle.
    const Rect v = kFieldViewport;
    const Color clear = find_object("stageCam").get<Camera>()->background;
    const Rgb bg{static_cast<int>(clear.r * 255), static_cast<int>(clear.g * 255), static_cast<int>(clear.b * 255)};
    int drawn = 0, total = 0;
    for (float y = v.y + 8; y < v.y + v.h - 8; y += 16)
        for (float x = v.x + 8; x < v.x + v.w - 8; x += 16) {
            const Rgb px = at(f, {x, y});
            ++total;
            drawn += std::abs(px.r - bg.r) + std::abs(px.g - bg.g) + std::abs(px.b - bg.b) > 24;
        }
    EXPECT_GT(drawn, total * 2 / 3) << "the field's viewport is mostly empty";
    EXPECT_GE(front_edge_rows(f), 4) << "no front edge across the field between 722 and 840";
    // The carpet: the floor band ahead of the pusher, back from the front edge, is covered
    // with gold coins, not the floor's blue.
    int gold = 0, blue = 0, band = 0;
    for (float y = 810; y <= 960; y += 10)
        for (float x = 150; x <= 570; x += 10) {
            const Rgb px = at(f, {x, y});
            ++band;
            gold += px.r > px.b + 60 && px.g > px.b + 30;
            blue += px.b > px.r + 40;
        }
    EXPECT_GT(gold, band * 7 / 10) << "coins cover " << gold << " of " << band << " points, floor shows at " << blue;
    // Lit head-on, a coin stays gold: its channels do not clip one by one into a pale lemon.
    int pale = 0;
    for (float y = 810; y <= 960; y += 1)
        for (float x = 150; x <= 570; x += 1) {
            const Rgb px = at(f, {x, y});
            pale += px.r > px.b + 60 && px.g > 235;
        }
    EXPECT_EQ(pale, 0) << "washed-out coin pixels";

    // The stage's banner: the house strip in the band kept for it, a gold coin at its left end.
    ASSERT_TRUE(ads.banner_visible());
    const Rgb coin = at(f, {30, 22});
    EXPECT_TRUE(coin.r > 150 && coin.g > 100 && coin.b < 110 && coin.r > coin.b + 80)
        << coin.r << "," << coin.g << "," << coin.b;
}

// A sphere refilling the top row starts a cell above it, where the hint speaks: it drops in
// from under a band in the stage's colour, and the hint's words stay clear of it.
TEST_F(WindowStage, ARefillingSphereDropsInUnderTheHintNotOverItsWords) {
    loadMedal(kNoLines);
    animations_by_hand();
    frames(1);
    const Object drop = b->sufiaUp[3];
    show_texture(drop, texture("sphere_1"));  // red
    drop.set_active(true);
    frames(1);
    const FramePixels f = shot("window_refill_under_hint.png");
    const Vec2 cell = stage_layout::cell_centre(3);
    int red = 0;
    for (float y = stage_layout::kTop + 12; y < 636; y += 2)
        for (float x = cell.x - 36; x <= cell.x + 36; x += 2) {
            const Rgb px = at(f, {x, y});
            red += px.r > px.g + 60 && px.r > px.b + 60;
        }
    EXPECT_EQ(red, 0) << "the dropping sphere shows over the hint's line";
}

// The fever's spurt is seen paying out: once the event is over, coins are seen in the gap
// under the front edge, going over it, in the stage's own view.
struct WindowStagePhysics : WindowStage {
    OdePhysics physics;  // the pusher, the coins and the edge for real
};

TEST_F(WindowStagePhysics, TheFeversSpurtIsSeenPouringOverTheFrontEdge) {
    engine.set_physics(&physics);
    loadMedal(kNoLines);
    set_items(0, 0, 1);
    set_pool({1, 2, 3});  // the fever item works at three colours
    board_from_rows({"12312", "23123", "31231", "12312", "23123"});
    b->forcedFever();
    ASSERT_TRUE(CoinMain::FEVER_EVENT);
    ASSERT_TRUE(step_until(20.0, [] { return !CoinMain::FEVER_EVENT; }));
    // Coins in the gap under the lip (its dark rows, 750 to 764): the most seen in one frame.
    int most = 0;
    const int bank = field->CoinScore;
    for (int k = 0; k < 120 && (most < 40 || field->CoinScore < bank + 10); ++k) {
        engine.advance(0.2);
        frames(1);
        const FramePixels f = host->capture();
        int gold = 0;
        for (float y = 750; y <= 764; y += 2)
            for (float x = 120; x <= 600; x += 4) {
                const Rgb px = at(f, {x, y});
                gold += px.r > 150 && px.g > 110 && px.b < 110 && px.r > px.b + 80;
            }
        if (gold > most) {
            most = gold;
            shot("window_fever_pour.png");
        }
    }
    EXPECT_GE(most, 40) << "no coins seen going over the front edge after the fever's spurt";
    EXPECT_GE(field->CoinScore, bank + 10) << "and none of them reached the bank";
}

TEST_F(WindowStage, TheVideoCardCoversTheMenuAndASkipClosesItWithoutAnItem) {
    ASSERT_TRUE(engine.load_now("TopMenu"));
    frames(2);
    find_object("Video").get<UiButton>()->click();
    ASSERT_TRUE(engine.step_until(300, [&] { return find_object("Play") != Object{}; }));
    frames(120);  // the card loads
    find_object("Play").get<UiButton>()->click();
    frames(2);
    ASSERT_TRUE(ads.video_showing());
    const FramePixels f = shot("window_video_card.png");
    const Rgb help = at(f, {140, 510});
    EXPECT_FALSE(help.g > help.r + 40 && help.g > help.b + 40) << "the menu's green Help button shows through";
    // A tap on the menu under the card does nothing; the skip button ends it, with no reward.
    tap({140, 510});
    EXPECT_FALSE(find_object("infoBd"));
    tap({AdvertOverlay::kSkip.x + AdvertOverlay::kSkip.w / 2, AdvertOverlay::kSkip.y + AdvertOverlay::kSkip.h / 2});
    frames(3);
    EXPECT_FALSE(ads.video_showing());
    for (const char* item : {"item1", "item2", "item3"}) EXPECT_FALSE(store.has(item) && store.get(item) > 0) << item;
}

TEST_F(WindowStage, TheRankingScreenListsTheBestScoresOverTheMenuAndClosesOnItsButton) {
    LocalGameServices local{store.database(), "Ada", default_service_settings().leaderboard_id};
    engine.set_game_services(&local);
    host->show_leaderboard_of(&local);
    local.initialise({});
    local.activate();
    local.sign_in({});
    for (std::int64_t score : {120, 340, 75}) local.report_score(score, default_service_settings().leaderboard_id, {});
    ASSERT_TRUE(engine.load_now("TopMenu"));
    frames(2);
    find_object("Ranking").get<UiButton>()->click();
    ASSERT_TRUE(local.screen_open());
    frames(1);
    const FramePixels f = shot("window_ranking.png");
    // The best score's row, in gold, at the top of the list.
    int gold = 0;
    for (float x = 480; x < 640; x += 2) {
        const Rgb px = at(f, {x, 888});
        gold += px.r > 200 && px.g > 170 && px.b < 140;
    }
    EXPECT_GT(gold, 3) << "no gold score in the first row";
    tap({140, 510});  // the menu's Help button lies under the board
    EXPECT_FALSE(find_object("infoBd"));
    tap({LeaderboardOverlay::kClose.x + 20, LeaderboardOverlay::kClose.y + 20});
    EXPECT_FALSE(local.screen_open());
    engine.set_game_services(&services);
}

TEST_F(WindowStage, ATapTapSwapMadeOfSdlMouseEventsCostsThreeCoins) {
    store.set("Coins", 50);
    loadMedal(kNoLines);
    frames(2);
    ASSERT_FALSE(b->ScriptOnline);
    const int bank = field->CoinScore;
    tap(stage_layout::cell_centre(7));
    EXPECT_EQ(b->choisNum1, 7);
    EXPECT_EQ(field->CoinScore, bank) << "the first tap is free";
    // The chosen cell wears its ring until the second tap.
    const FramePixels chosen = shot("window_first_tap.png");
    const Vec2 c7 = stage_layout::cell_centre(7);
    int gold = 0;  // along the cell's upper rim, where the ring runs
    for (float d = stage_layout::kCell * 0.35f; d < stage_layout::kCell * 0.6f; d += 1) {
        const Rgb px = at(chosen, {c7.x, c7.y + d});
        gold += px.r > 200 && px.g > 150 && px.b < 160;
    }
    EXPECT_GE(gold, 2) << "no ring round the chosen cell";
    tap(stage_layout::cell_centre(19));
    EXPECT_EQ(field->CoinScore, bank - 3);
    EXPECT_EQ(b->choisNum2, 19);
}

// What the player sees of the touch answers: the first choice waits as a faint sphere of its
// colour (not a dark hole), and a refused tap puts its reason on screen beside the cell.
TEST_F(WindowStage, TheFirstChoiceShowsFaintlyAndARefusedTapSaysWhyOnScreen) {
    store.set("Coins", 50);
    loadMedal(kNoLines);
    frames(2);
    const Vec2 c7 = stage_layout::cell_centre(7);  // colour 4, yellow
    const Rgb before = at(shot("window_before_choice.png"), {c7.x - 18, c7.y + 4});
    tap(c7);
    frames(40);
    const FramePixels chosen = shot("window_faint_choice.png");
    const Rgb faint = at(chosen, {c7.x - 14, c7.y + 4});
    EXPECT_TRUE(faint.r > faint.b + 30 && faint.g > faint.b + 30)
        << "a yellow tint, not a hole: " << faint.r << "," << faint.g << "," << faint.b;
    EXPECT_LT(faint.r + faint.g, before.r + before.g) << "fainter than the sphere at rest";

    tap(c7);  // the same cell again: refused
    frames(1);
    const FramePixels told = shot("window_refusal_note.png");
    const Vec3 note = find_object("RefusalNote").position();
    int bright = 0;  // light letters on the note's dark slip
    for (float y = note.y - 12; y <= note.y + 12; y += 2)
        for (float x = note.x - 150; x <= note.x + 150; x += 3) {
            const Rgb px = at(told, {x, y});
            bright += px.r > 200 && px.g > 190;
        }
    EXPECT_GT(bright, 20) << "no words on the note";
}

TEST_F(WindowStage, EscapeOpensTheExitWindowAndClosesItAgain) {
    loadMedal(kNoLines);
    frames(1);
    escape();
    EXPECT_TRUE(b->ExitBotwindow1.active_self());
    shot("window_exit_window.png");
    escape();
    EXPECT_FALSE(b->ExitBotwindow1.active_self());
    EXPECT_EQ(engine.scene_name(), "MedalGame");
}

// A scene loaded again reuses the slots of the one before in another order: the exit
// window, made after the stage's own back handler, must still take the key on every visit.
TEST_F(WindowStage, EscapeStillClosesTheExitWindowOnEveryLaterVisitOfEitherStage) {
    for (const char* stage : {"MedalGame", "TimeGame"}) {
        for (int visit = 1; visit <= 3; ++visit) {
            SCOPED_TRACE(std::string(stage) + " visit " + std::to_string(visit));
            ASSERT_TRUE(engine.load_now("TopMenu"));
            frames(2);
            ASSERT_TRUE(engine.load_now(stage));
            frames(2);
            SufiaData* board = find_object("Board").get<SufiaData>();
            ASSERT_NE(board, nullptr);
            escape();
            EXPECT_TRUE(board->ExitBotwindow1.active_self());
            escape();
            EXPECT_FALSE(board->ExitBotwindow1.active_self()) << "Escape no longer closes the exit window";
            EXPECT_EQ(engine.scene_name(), stage);
        }
    }
}

TEST_F(WindowStage, EscapeStepsBackFromAHelpPageToTheMenuAndFromTheMenuToTheTitle) {
    ASSERT_TRUE(engine.load_now("TopMenu"));
    frames(2);
    find_object("Help").get<UiButton>()->click();
    ASSERT_TRUE(find_object("infoBd"));
    frames(1);
    shot("window_help_page.png");
    escape();
    EXPECT_FALSE(find_object("infoBd"));
    EXPECT_EQ(engine.scene_name(), "TopMenu");
    escape();
    frames(1);
    EXPECT_EQ(engine.scene_name(), "Top");
}

// M switches the sound: the window says so, shows a badge while it is off, and tells its owner
// (who keeps the state in the settings); a window opened muted shows the badge from the start.
TEST_F(WindowStage, TheMuteKeyShowsItsStateAndReportsEverySwitch) {
    std::vector<bool> told;
    host.reset();
    WindowHostOptions opt;
    opt.window.size = kWindow;
    opt.window.hidden = true;
    opt.fixed_steps = true;
    opt.muted = true;
    opt.on_mute = [&told](bool m) { told.push_back(m); };
    std::string error;
    host = WindowHost::open(engine, opt, error);
    ASSERT_TRUE(host) << error;
    loadMedal(kNoLines);
    frames(1);
    auto badge_red = [&](const FramePixels& f) {
        int red = 0;  // the cross over the speaker
        const Rect r = MuteOverlay::kBadge;
        for (float y = r.y + 4; y < r.y + r.h - 4; y += 2)
            for (float x = r.x + r.w / 2; x < r.x + r.w - 4; x += 2) {
                const Rgb px = at(f, {x, y});
                red += px.r > 200 && px.g < 120 && px.b < 120;
            }
        return red;
    };
    EXPECT_TRUE(host->muted());
    EXPECT_EQ(host->audio().volumes().master, 0.f);
    EXPECT_GT(badge_red(host->capture()), 3) << "no sound-off badge on a muted start";
    EXPECT_FALSE(host->mute_overlay().notice_showing()) << "no notice for the state the game starts in";

    const auto press_m = [this] {
        SDL_Event e{};
        e.type = SDL_KEYDOWN;
        e.key.keysym.sym = SDLK_m;
        SDL_PushEvent(&e);
        frames(1);
    };
    press_m();
    EXPECT_FALSE(host->muted());
    EXPECT_GT(host->audio().volumes().master, 0.f);
    EXPECT_TRUE(host->mute_overlay().notice_showing());
    EXPECT_EQ(badge_red(shot("window_sound_on.png")), 0);
    press_m();
    EXPECT_TRUE(host->muted());
    EXPECT_GT(badge_red(shot("window_sound_off.png")), 3);
    EXPECT_EQ(told, (std::vector<bool>{false, true}));
    frames(MuteOverlay::kNoticeFrames + 1);
    EXPECT_FALSE(host->mute_overlay().notice_showing()) << "the notice stays";
}

// Gold next to yellow on the board, a bank too long for six places, the pool's own colours on
// the three-colours badge: as a player sees them.
TEST_F(WindowStage, GoldStandsApartFromYellowAndTheBadgesShowTheRealState) {
    store.set("Coins", 1234567);
    loadMedal(kNoLines);
    set_pool({7, 4, 2});
    board_from_rows({"47474", "12312", "23123", "31231", "12312"});
    b->TreeColors.set_active(true);
    engine.step_frame();
    frames(1);
    const FramePixels f = shot("window_gold_bank_badge.png");
    // Gold and yellow where the light falls, left of each symbol.
    const Vec2 yellow = stage_layout::cell_centre(1), gold = stage_layout::cell_centre(2);
    const Rgb y = at(f, {yellow.x - 22, yellow.y + 8}), g = at(f, {gold.x - 22, gold.y + 8});
    EXPECT_GT((y.r + y.g + y.b) - (g.r + g.g + g.b), 120) << "gold is as bright as yellow";
    EXPECT_GT((y.g - y.b) * 100 / std::max(1, y.r - y.b) - (g.g - g.b) * 100 / std::max(1, g.r - g.b), 15)
        << "gold has the hue of yellow";
    EXPECT_EQ(boardtest::shown(field->CoinDsp), 1234567);
}

// Behind the title the host hands the menu's and the stages' pictures to the renderer as the
// worker makes them, so that no frame of the menu or of a stage's first second makes or
// uploads one (each would cost a frame tens of milliseconds in software OpenGL).
TEST_F(WindowStage, TheMenuAndTheStagesFindTheirPicturesUploadedBeforeTheirFirstFrame) {
    ASSERT_TRUE(engine.load_now("Top"));
    for (int i = 0; i < 3000 && host->pictures_to_preload() > 0; ++i) frames(1);
    ASSERT_EQ(host->pictures_to_preload(), 0u);
    ASSERT_TRUE(engine.load_now("Top"));  // the title again, should it have moved on meanwhile
    frames(1);
    const UiPass& ui = host->renderer().ui();
    const std::size_t made_for_title = ui.pictures_made_in_draw();
    const std::size_t shown_on_title = ui.cached_textures();
    EXPECT_GT(made_for_title, 0u) << "the title makes its own few";
    for (const char* scene : {"TopMenu", "MedalGame", "TopMenu", "TimeGame"}) {
        engine.request_load(scene);
        frames(60);
        EXPECT_EQ(engine.scene_name(), scene);
        EXPECT_EQ(ui.pictures_made_in_draw(), made_for_title) << scene << " made a picture while drawing";
    }
    EXPECT_GT(ui.cached_textures(), shown_on_title + 30) << "the menu and stages drew their pictures";
    // At full size the backgrounds and panels are drawn above their pixels and take no
    // mipmaps; the digits (64 x 96 in 34 x 52) are drawn under them and do.
    EXPECT_GT(ui.picture_pixels(true), 10u * 64 * 96);
    EXPECT_LT(ui.picture_pixels(true), ui.picture_pixels(false) / 2);
}

// Every other screen drawn at full size, kept for a look by eye: each is a real picture, not a
// blank or one flat panel.
TEST_F(WindowStage, EveryScreenDrawsAPictureAndKeepsItsScreenshot) {
    for (const char* scene : {"Top", "TopMenu", "TimeGame", "Credit", "VarkoCM"}) {
        ASSERT_TRUE(engine.load_now(scene));
        engine.advance(scene == std::string("TimeGame") ? 1.2 : 2.0);
        frames(1);
        const FramePixels f = shot(std::string("window_") + scene + ".png");
        std::set<int> colours;
        for (float y = 10; y < 1280; y += 32)
            for (float x = 10; x < 720; x += 30) {
                const Rgb px = at(f, {x, y});
                colours.insert((px.r / 32) << 6 | (px.g / 32) << 3 | (px.b / 32));
            }
        EXPECT_GT(colours.size(), 12u) << scene;
    }
}

}  // namespace
}  // namespace sufia
