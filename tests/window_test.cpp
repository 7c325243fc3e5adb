// The game in a window, end to end on SDL's off-screen driver (software OpenGL): the demo
// scene drawn where its layout says, the pointer driving buttons and areas through real SDL
// events, and the clock standing still without focus. Skipped only where no OpenGL 3.3
// context can be had at all.

#include <gtest/gtest.h>

#include "runtime/input/UiPointer.h"
#include <stb_image.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdlib>
#include <memory>
#include <string>
#include <vector>

#include "app/WindowHost.h"
#include "runtime/render/Renderer.h"
#include "runtime/render/UiPass.h"
#include "frontend/SUJI_APP.h"
#include "scenes/Registry.h"
#include "scenes/WindowDemo.h"

namespace sufia {
namespace {

// A 9:20 window: the 9:16 canvas gets bars above and below (360 x 640 inside 360 x 800).
constexpr Size kWindow{360, 800};

struct WindowTest : ::testing::Test {
    std::unique_ptr<Engine> engine;
    std::unique_ptr<WindowHost> host;
    WindowDemo* demo = nullptr;

    void SetUp() override {
        setenv("SDL_VIDEODRIVER", "offscreen", 1);
        setenv("SDL_AUDIODRIVER", "dummy", 1);
        engine = std::make_unique<Engine>();
        register_scenes(*engine);
        WindowHostOptions opt;
        opt.window.size = kWindow;
        opt.window.hidden = true;
        opt.fixed_steps = true;
        std::string error;
        host = WindowHost::open(*engine, opt, error);
        if (!host) GTEST_SKIP() << "no window with an OpenGL 3.3 core context here: " << error;
        ASSERT_TRUE(engine->load_now("WindowDemo"));
        demo = find_object("Demo").get<WindowDemo>();
        ASSERT_NE(demo, nullptr);
    }
    void TearDown() override {
        host.reset();
        engine.reset();
        SDL_Quit();
    }

    void frames(int n) {
        for (int i = 0; i < n; ++i) ASSERT_TRUE(host->frame());
    }
    // A canvas point in window units from the top left, as SDL reports the mouse.
    SDL_Point window_point(Vec2 canvas) const {
        const Vec2 p = from_canvas(kWindow, canvas);
        return {static_cast<int>(p.x), kWindow.h - 1 - static_cast<int>(p.y)};
    }
    void mouse(Uint32 type, Vec2 canvas) {
        // A press acts only on what has been in sight a settle time before it began.
        if (type == SDL_MOUSEBUTTONDOWN) SDL_Delay(UiPointer::kSettleMs + 20);
        const SDL_Point p = window_point(canvas);
        SDL_Event e{};
        e.type = type;
        if (type == SDL_MOUSEMOTION) {
            e.motion.x = p.x;
            e.motion.y = p.y;
        } else {
            e.button.button = SDL_BUTTON_LEFT;
            e.button.x = p.x;
            e.button.y = p.y;
        }
        SDL_PushEvent(&e);
    }
    void window_event(Uint8 what) {
        SDL_Event e{};
        e.type = SDL_WINDOWEVENT;
        e.window.event = what;
        SDL_PushEvent(&e);
    }
    static Vec2 centre(Rect r) { return {r.x + r.w / 2, r.y + r.h / 2}; }
};

struct Rgb {
    int r, g, b;
};

// The screenshot as the PNG holds it (rows from the top).
struct Png {
    int w = 0, h = 0;
    unsigned char* px = nullptr;
    ~Png() { stbi_image_free(px); }
    Rgb at_canvas(Vec2 c) const {
        const Vec2 p = from_canvas({w, h}, c);
        const int x = static_cast<int>(p.x), y = h - 1 - static_cast<int>(p.y);
        const unsigned char* q = px + (static_cast<std::size_t>(y) * w + x) * 4;
        return {q[0], q[1], q[2]};
    }
    Rgb at(int x, int y_from_top) const {
        const unsigned char* q = px + (static_cast<std::size_t>(y_from_top) * w + x) * 4;
        return {q[0], q[1], q[2]};
    }
};

TEST_F(WindowTest, DemoScreenshotShowsTheBoardWhereItsLayoutPutsItAndAFieldIn3D) {
    frames(5);
    const std::string file = std::string(SUFIA_TEST_OUTPUT_DIR) + "/window_demo.png";
    ASSERT_EQ(write_png(file, host->capture()), "");
    Png png;
    int n = 0;
    png.px = stbi_load(file.c_str(), &png.w, &png.h, &n, 4);
    ASSERT_NE(png.px, nullptr) << file;
    ASSERT_EQ(png.w, kWindow.w);
    ASSERT_EQ(png.h, kWindow.h);

    // Letterbox bars: black above and below the canvas.
    for (int y : {5, 70, 730, 795}) {
        const Rgb c = png.at(180, y);
        EXPECT_EQ(c.r + c.g + c.b, 0) << "bar row " << y;
    }

    // Spheres by their hue, sampled left of the symbol, where the light falls.
    struct Hue {
        int sphere;
        bool (*is)(Rgb);
        const char* what;
    };
    const Hue hues[] = {
        {1, [](Rgb c) { return c.r > c.g + 60 && c.r > c.b + 60; }, "red"},
        {2, [](Rgb c) { return c.b > c.r + 60 && c.b > c.g + 20; }, "blue"},
        {3, [](Rgb c) { return c.g > c.r + 40 && c.g > c.b + 30; }, "green"},
        {4, [](Rgb c) { return c.r > c.b + 80 && c.g > c.b + 80; }, "yellow"},
        {5, [](Rgb c) { return c.r > c.g + 40 && c.b > c.g + 40; }, "purple"},
    };
    int checked = 0;
    for (int r = 0; r < 5; ++r)
        for (int c = 0; c < 5; ++c)
            for (const Hue& h : hues) {
                if (demo_sphere(c, r) != h.sphere) continue;
                const Vec2 at{kDemoBoardOrigin.x + (static_cast<float>(c) + 0.5f) * kDemoCell - 24,
                              kDemoBoardOrigin.y + (static_cast<float>(r) + 0.5f) * kDemoCell};
                const Rgb px = png.at_canvas(at);
                EXPECT_TRUE(h.is(px)) << "cell " << c << "," << r << " should be " << h.what << ", is " << px.r << ","
                                      << px.g << "," << px.b;
                ++checked;
            }
    EXPECT_GE(checked, 15);

    // The field: most of its viewport is not the clear colour, and gold coins show in it.
    int drawn = 0, gold = 0, total = 0;
    const Rect v = kDemoFieldViewport;
    for (float y = v.y + 4; y < v.y + v.h - 4; y += 6)
        for (float x = v.x + 4; x < v.x + v.w - 4; x += 6) {
            const Rgb px = png.at_canvas({x, y});
            ++total;
            const bool clear = std::abs(px.r - 18) < 6 && std::abs(px.g - 23) < 6 && std::abs(px.b - 41) < 6;
            drawn += !clear;
            gold += px.r > 150 && px.g > 100 && px.b < 110 && px.r > px.b + 80;
        }
    EXPECT_GT(drawn, total / 2);
    EXPECT_GT(gold, total / 50);

    // The button's label: white text on the green button.
    int white = 0;
    for (float x = kDemoButtonRect.x + 40; x < kDemoButtonRect.x + kDemoButtonRect.w - 40; x += 2) {
        const Rgb px = png.at_canvas({x, centre(kDemoButtonRect).y});
        white += px.r > 200 && px.g > 200 && px.b > 200;
    }
    EXPECT_GT(white, 5);
}

TEST_F(WindowTest, AClickOnTheButtonThroughSdlEventsRunsItsHandlerOnce) {
    frames(2);
    const SoundClip se = engine->sound("se_coin");
    mouse(SDL_MOUSEMOTION, centre(kDemoButtonRect));
    mouse(SDL_MOUSEBUTTONDOWN, centre(kDemoButtonRect));
    mouse(SDL_MOUSEBUTTONUP, centre(kDemoButtonRect));
    frames(1);
    EXPECT_EQ(demo->clicks, 1);
    EXPECT_EQ(engine->count_sound(se), 1u);
    // The counter's ones place now shows the digit 1.
    EXPECT_EQ(demo->counter.get<SUJI_APP>()->SUJI[1].get<UiImage>()->texture, engine->texture("digit_1"));
}

TEST_F(WindowTest, PressesThatDoNotStartAndEndOnTheButtonAreNoClick) {
    frames(1);
    const Vec2 on = centre(kDemoButtonRect), off{60, 300};
    struct Case {
        Vec2 down, up;
    };
    for (const Case& c : {Case{off, off}, Case{on, off}, Case{off, on}}) {
        mouse(SDL_MOUSEBUTTONDOWN, c.down);
        mouse(SDL_MOUSEBUTTONUP, c.up);
        frames(1);
    }
    EXPECT_EQ(demo->clicks, 0);
}

TEST_F(WindowTest, HoverEntersAndLeavesTheButtonsPointerArea) {
    frames(1);
    mouse(SDL_MOUSEMOTION, centre(kDemoButtonRect));
    frames(1);
    EXPECT_TRUE(demo->hovered);
    mouse(SDL_MOUSEMOTION, {kDemoButtonRect.x - 10, kDemoButtonRect.y});
    frames(1);
    EXPECT_FALSE(demo->hovered);
}

// Records the pointer as the game reads it, inside each step.
class PointerProbe : public Behaviour<PointerProbe> {
public:
    std::vector<PointerState> seen;
    void update() override { seen.push_back(pointer()); }
};

// The game reads the pointer in canvas units whatever the window's size: on this window,
// half the canvas's width, a 300-unit drag is 150 pixels, and the bars are outside the canvas.
TEST_F(WindowTest, PointerIsInCanvasUnitsFromTheBottomLeftWithEdgesForOneStep) {
    PointerProbe* probe = nullptr;
    engine->build([&] { probe = &create_object("probe").add<PointerProbe>(); });
    frames(1);
    auto button = [](Uint32 type, SDL_Point at) {
        SDL_Event e{};
        e.type = type;
        e.button.button = SDL_BUTTON_LEFT;
        e.button.x = at.x;
        e.button.y = at.y;
        SDL_PushEvent(&e);
    };
    SDL_Delay(UiPointer::kSettleMs + 20);  // a press acts only once the scene has been in sight a while
    button(SDL_MOUSEBUTTONDOWN, window_point({100, 400}));
    frames(2);
    button(SDL_MOUSEBUTTONUP, window_point({400, 1200}));
    frames(2);
    ASSERT_EQ(probe->seen.size(), 5u);
    const auto& s = probe->seen;
    auto near = [](Vec2 a, Vec2 b) { return std::abs(a.x - b.x) <= 2.f && std::abs(a.y - b.y) <= 2.f; };
    EXPECT_TRUE(near(s[1].position, {100, 400})) << s[1].position.x << ", " << s[1].position.y;
    EXPECT_TRUE(s[1].held && s[1].pressed && !s[1].released);
    EXPECT_TRUE(s[2].held && !s[2].pressed);
    EXPECT_TRUE(near(s[3].position, {400, 1200})) << s[3].position.x << ", " << s[3].position.y;
    EXPECT_TRUE(!s[3].held && s[3].released);
    EXPECT_FALSE(s[4].released);
    // The top bar lies above the canvas.
    button(SDL_MOUSEBUTTONDOWN, {10, 5});
    frames(1);
    EXPECT_GT(s.back().position.y, 1280.f);
}

TEST_F(WindowTest, TheClockStandsStillWhileTheWindowHasNoFocus) {
    frames(3);
    const std::int64_t before = engine->now_us();
    window_event(SDL_WINDOWEVENT_FOCUS_LOST);
    frames(3);
    EXPECT_TRUE(host->paused());
    EXPECT_EQ(engine->now_us(), before);
    window_event(SDL_WINDOWEVENT_FOCUS_GAINED);
    frames(3);
    EXPECT_GT(engine->now_us(), before);
}

TEST_F(WindowTest, LosingFocusWithTheButtonHeldEndsThePressWithoutAClick) {
    frames(1);
    mouse(SDL_MOUSEBUTTONDOWN, centre(kDemoButtonRect));
    frames(1);
    ASSERT_TRUE(engine->pointer().held);
    window_event(SDL_WINDOWEVENT_FOCUS_LOST);
    window_event(SDL_WINDOWEVENT_FOCUS_GAINED);
    frames(1);
    EXPECT_FALSE(engine->pointer().held);
    mouse(SDL_MOUSEBUTTONUP, centre(kDemoButtonRect));  // a late release on the button
    frames(1);
    EXPECT_EQ(demo->clicks, 0);
}

TEST_F(WindowTest, TextWiderThanItsRectWrapsOntoMoreLines) {
    engine->register_scene("Blank", [] {});
    ASSERT_TRUE(engine->load_now("Blank"));  // nothing else bright on the canvas
    Object help;
    engine->build([&] {
        help = create_object("help");
        help.set_position({360, 300, 0});
        UiText& t = help.add<UiText>();
        t.text = "Line up three spheres of one colour to clear them and pay coins to the field.";
        t.size = 30;
        t.rect = {-150, -200, 300, 400};
        t.layer = 50;
    });
    frames(1);
    const FramePixels f = host->capture();
    // Rows of the window with bright text pixels in the rect's column band.
    int rows = 0;
    const Vec2 left = from_canvas(kWindow, {215, 0}), right = from_canvas(kWindow, {505, 0});
    for (int y = 0; y < f.height; ++y) {
        int bright = 0;
        for (int x = static_cast<int>(left.x); x < static_cast<int>(right.x); ++x) {
            const unsigned char* p = f.at(x, y);
            bright += p[0] > 230 && p[1] > 230 && p[2] > 230;
        }
        rows += bright > 2;
    }
    const float px_per_unit = static_cast<float>(kWindow.h - 160) / 1280.f;
    EXPECT_GT(rows, static_cast<int>(3 * 30 * px_per_unit)) << "at least three lines of 30-unit text";
    // Nothing spills out of the rect's sides.
    for (int y = 0; y < f.height; ++y)
        for (float cx : {200.f, 520.f}) {
            const Vec2 p = from_canvas(kWindow, {cx, 0});
            const unsigned char* q = f.at(static_cast<int>(p.x), y);
            EXPECT_FALSE(q[0] > 230 && q[1] > 230 && q[2] > 230) << "text outside its rect at row " << y;
        }
}

// What the page's ui() reports of a text is what was drawn: its letters' rect is where the
// bright pixels are, and its box is the rect it was given.
TEST_F(WindowTest, TheDrawnTextsAreReportedWhereTheirLettersAre) {
    engine->register_scene("Blank", [] {});
    ASSERT_TRUE(engine->load_now("Blank"));
    engine->build([&] {
        Object o = create_object("words");
        o.set_position({360, 640, 0});
        UiText& t = o.add<UiText>();
        t.text = "Two lines of words, wrapped in a narrow box that is far too low";
        t.size = 40;
        t.rect = {-160, -20, 320, 40};
        t.layer = 50;
    });
    host->renderer().ui().keep_drawn_texts(true);
    frames(1);
    const FramePixels f = host->capture();
    const auto& drawn = host->renderer().ui().drawn_texts();
    ASSERT_EQ(drawn.size(), 1u);
    const UiPass::DrawnText& d = drawn[0];
    EXPECT_EQ(d.box.x, 200);
    EXPECT_EQ(d.box.y, 620);
    EXPECT_EQ(d.box.w, 320);
    EXPECT_EQ(d.box.h, 40);
    // The bright pixels' rows and columns (from the bottom left), on the canvas.
    int y0 = f.height, y1 = -1, x0 = f.width, x1 = -1;
    for (int y = 0; y < f.height; ++y)
        for (int x = 0; x < f.width; ++x)
            if (const unsigned char* p = f.at(x, y); p[0] > 128 && p[1] > 128 && p[2] > 128)
                y0 = std::min(y0, y), y1 = std::max(y1, y), x0 = std::min(x0, x), x1 = std::max(x1, x);
    ASSERT_GE(y1, 0);
    const Vec2 lo = to_canvas(kWindow, {static_cast<float>(x0), static_cast<float>(y0)}),
               hi = to_canvas(kWindow, {static_cast<float>(x1 + 1), static_cast<float>(y1 + 1)});
    const float unit = 1280.f / static_cast<float>(kWindow.h - 160) * 1.5f;  // a pixel and a half
    EXPECT_NEAR(d.drawn.x, lo.x, unit);
    EXPECT_NEAR(d.drawn.y, lo.y, unit);
    EXPECT_NEAR(d.drawn.x + d.drawn.w, hi.x, unit);
    EXPECT_NEAR(d.drawn.y + d.drawn.h, hi.y, unit);
    EXPECT_GT(d.drawn.h, 80) << "two lines, far taller than the 40-unit box: an overflow to see";
}

TEST_F(WindowTest, EscapeCallsTheBackHook) {
    int backs = 0;
    host->input().on_back = [&backs] { ++backs; };
    SDL_Event e{};
    e.type = SDL_KEYDOWN;
    e.key.keysym.sym = SDLK_ESCAPE;
    SDL_PushEvent(&e);
    frames(1);
    EXPECT_EQ(backs, 1);
}

// A coin turned face-on to a camera that looks down along the key light, as coins near the
// field's front edge are: its face takes the highlight whole (a flat face has one normal), and
// still shows its ring and rim darker than the face, not one flat pale disc.
TEST_F(WindowTest, ACoinFaceInTheHighlightStillShowsItsRingAndRim) {
    engine->register_scene("CoinCloseUp", [] {
        const float pitch = 50.f, a = pitch * 3.14159265f / 180.f;
        Object cam = create_object("cam");
        cam.set_position({0, 6 * std::sin(a), -6 * std::cos(a)});
        cam.set_rotation(from_euler_degrees(pitch, 0, 0));
        cam.add<Camera>().field_of_view = 30;
        Object coin = create_object("coin");
        coin.set_tag("COIN");
        RigidBody& body = coin.add<RigidBody>();
        body.shape = Shape::Cylinder;
        body.size = {1.6f, 0.16f, 1.6f};
        body.kinematic = true;
        // Its axis (local y) points at the camera.
        coin.set_rotation(from_euler_degrees(pitch - 90.f, 0, 0));
    });
    ASSERT_TRUE(engine->load_now("CoinCloseUp"));
    frames(2);
    const FramePixels f = host->capture();
    int brightest = 0;
    std::vector<int> reds;
    for (int y = 0; y < f.height; ++y)
        for (int x = 0; x < f.width; ++x) {
            const unsigned char* p = f.at(x, y);
            if (p[0] > 100 && p[0] > p[2] + 60) {
                reds.push_back(p[0]);
                brightest = std::max<int>(brightest, p[0]);
            }
        }
    ASSERT_GT(reds.size(), 2000u) << "the coin is not in view";
    const auto shaded = std::count_if(reds.begin(), reds.end(), [&](int r) { return r < brightest * 85 / 100; });
    EXPECT_GT(shaded * 100 / static_cast<long>(reds.size()), 15)
        << shaded << " of " << reds.size() << " coin pixels darker than the face (brightest red " << brightest << ")";
}

// In real time the simulation spends the time that has passed in whole 60 Hz steps: it never
// runs ahead of the clock on the wall, and it does move.
TEST(WindowRealTime, SimulationKeepsItsFixedStepAndNeverRunsAheadOfRealTime) {
    setenv("SDL_VIDEODRIVER", "offscreen", 1);
    setenv("SDL_AUDIODRIVER", "dummy", 1);
    Engine engine;
    register_scenes(engine);
    WindowHostOptions opt;
    opt.window.size = {180, 320};
    opt.window.hidden = true;
    std::string error;
    const auto start = std::chrono::steady_clock::now();
    auto host = WindowHost::open(engine, opt, error);
    if (!host) GTEST_SKIP() << "no window with an OpenGL 3.3 core context here: " << error;
    ASSERT_TRUE(engine.load_now("WindowDemo"));
    std::int64_t wall_us = 0;
    // At least 0.4 s and a few steps: on a loaded machine the first frame alone may take longer.
    while ((wall_us < 400'000 || engine.frame() < 3) && wall_us < 20'000'000) {
        ASSERT_TRUE(host->frame());
        wall_us = std::chrono::duration_cast<std::chrono::microseconds>(std::chrono::steady_clock::now() - start).count();
        ASSERT_LE(engine.now_us(), wall_us + 17'000);
        EXPECT_EQ(engine.now_us(), engine.frame() * 1'000'000 / 60) << "whole steps only";
    }
    EXPECT_GE(engine.frame(), 3);
    host.reset();
    SDL_Quit();
}

}  // namespace
}  // namespace sufia
