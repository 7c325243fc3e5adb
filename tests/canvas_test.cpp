// The UI canvas without a window: where the canvas sits in a window, where an object's rect
// lands, and which button or pointer area the pointer reaches.

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "engine/Engine.h"
#include "runtime/input/UiPointer.h"
#include "runtime/render/Layout.h"
#include "runtime/render/UiList.h"

namespace sufia {
namespace {

TEST(CanvasLayout, LetterboxKeepsTheCanvasAspectCentred) {
    struct Case {
        Size window;
        PixelRect box;
    };
    const Case cases[] = {
        {{720, 1280}, {0, 0, 720, 1280}},     // exact
        {{360, 800}, {0, 80, 360, 640}},      // tall: bars above and below
        {{1000, 1280}, {140, 0, 720, 1280}},  // wide: bars left and right
        {{1920, 1080}, {656, 0, 608, 1080}},  // a landscape screen in fullscreen
        {{0, 0}, {0, 0, 0, 0}},
    };
    for (const Case& c : cases) EXPECT_EQ(letterbox(c.window), c.box) << c.window.w << "x" << c.window.h;
}

TEST(CanvasLayout, CanvasPointsMapThereAndBack) {
    const Size win{1000, 1280};
    EXPECT_EQ(to_canvas(win, {140, 0}), (Vec2{0, 0}));
    EXPECT_EQ(to_canvas(win, {860, 1280}), (Vec2{720, 1280}));
    const Vec2 p = from_canvas(win, to_canvas(win, {500, 321}));
    EXPECT_NEAR(p.x, 500, 1e-3);
    EXPECT_NEAR(p.y, 321, 1e-3);
    // A camera viewport on the upper half, in pixels of a tall window.
    EXPECT_EQ(canvas_part({360, 800}, {0, 640, 720, 640}), (PixelRect{0, 400, 360, 320}));
}

TEST(CanvasLayout, AFilledTallScreenKeepsTheCanvasAtFullWidthAndShowsMoreAboveOrAround) {
    struct Case {
        TallFit fit;
        Size screen;
        PixelRect box;
        CanvasSpan span;
    };
    const Case cases[] = {
        {TallFit::Letterbox, {390, 844}, {0, 75, 390, 693}, {}},
        {TallFit::Bottom, {390, 844}, {0, 0, 390, 693}, {0, 844 * 1280.f / 693}},
        {TallFit::Centre, {390, 844}, {0, 75, 390, 693}, {-75 * 1280.f / 693, (844 - 75) * 1280.f / 693}},
        {TallFit::Bottom, {1000, 1280}, {140, 0, 720, 1280}, {}},  // wider than 9:16: letterboxed
        {TallFit::Centre, {720, 1280}, {0, 0, 720, 1280}, {}},
    };
    for (const Case& c : cases) {
        set_tall_fit(c.fit);
        EXPECT_EQ(letterbox(c.screen), c.box) << static_cast<int>(c.fit) << " " << c.screen.w << "x" << c.screen.h;
        const CanvasSpan span = shown_span(c.screen);
        EXPECT_NEAR(span.lo, c.span.lo, 1e-3);
        EXPECT_NEAR(span.hi, c.span.hi, 1e-3);
    }
    // The pointer follows the canvas to the bottom of the screen.
    set_tall_fit(TallFit::Bottom);
    EXPECT_NEAR(to_canvas({390, 844}, {195, 0}).y, 0, 1e-3);
    EXPECT_NEAR(to_canvas({390, 844}, {195, 693}).y, 1280, 1e-3);
    set_tall_fit(TallFit::Letterbox);
}

struct UiCanvas : ::testing::Test {
    Engine engine;
    std::vector<std::string> log;

    Object image(const std::string& name, Rect r, int layer, Object parent = {}) {
        Object o;
        engine.build([&] {
            o = create_object(name, parent);
            UiImage& img = o.add<UiImage>();
            img.rect = r;
            img.layer = layer;
        });
        return o;
    }
    void button(Object o) {
        o.add<UiButton>().on_click = [this, n = o.name()] { log.push_back("click " + n); };
    }
    void area(Object o) {
        PointerArea& a = o.add<PointerArea>();
        const std::string n = o.name();
        a.on_enter = [this, n] { log.push_back("enter " + n); };
        a.on_exit = [this, n] { log.push_back("exit " + n); };
        a.on_down = [this, n] { log.push_back("down " + n); };
        a.on_up = [this, n] { log.push_back("up " + n); };
    }
};

TEST_F(UiCanvas, PlacementUsesThePositionAsPivotWithScaleAndRoll) {
    Object o = image("o", {-10, -5, 20, 10}, 0);
    o.set_position({100, 200, 0});
    o.set_local_scale({2, 3, 1});
    auto c = UiPlacement::of(o).corners(o.get<UiImage>()->rect);
    EXPECT_EQ(c[0], (Vec2{80, 185}));
    EXPECT_EQ(c[2], (Vec2{120, 215}));
    // A quarter turn of roll: the rect's +x now points up the canvas.
    o.set_local_scale({1, 1, 1});
    o.set_rotation(from_euler_degrees(0, 0, 90));
    const UiPlacement p = UiPlacement::of(o);
    c = p.corners({0, 0, 20, 10});
    EXPECT_NEAR(c[1].x, 100, 1e-4);
    EXPECT_NEAR(c[1].y, 220, 1e-4);
    EXPECT_TRUE(p.hits({0, 0, 20, 10}, {95, 210}));
    EXPECT_FALSE(p.hits({0, 0, 20, 10}, {110, 205}));
    // A parent's move carries its children's images along.
    Object child = image("child", {0, 0, 10, 10}, 0, o);
    child.set_local_position({5, 0, 0});
    EXPECT_NEAR(UiPlacement::of(child).pivot.y, 205, 1e-4);
}

TEST_F(UiCanvas, DrawOrderIsByLayerThenObjectOrderWithTextOverItsImage) {
    Object top = image("top", {0, 0, 10, 10}, 5);
    Object low = image("low", {0, 0, 10, 10}, 0);
    top.add<UiText>().text = "label";
    Object mid = image("mid", {0, 0, 10, 10}, 0);
    std::vector<std::string> order;
    for (const UiEntry& e : ui_draw_list(engine.world())) order.push_back(e.object.name() + (e.text ? "+text" : ""));
    EXPECT_EQ(order, (std::vector<std::string>{"low", "mid", "top", "top+text"}));
    (void)mid;
    (void)low;
}

TEST_F(UiCanvas, TheTopmostActiveBlockingImageIsHit) {
    Object under = image("under", {0, 0, 100, 100}, 0);
    Object over = image("over", {50, 50, 100, 100}, 1);
    Object hidden = image("hidden", {0, 0, 200, 200}, 9);
    hidden.set_active(false);
    Object glass = image("glass", {0, 0, 200, 200}, 8);
    glass.get<UiImage>()->blocks_pointer = false;
    struct Case {
        Vec2 at;
        Object expect;
    };
    for (const Case& c : {Case{{10, 10}, under}, Case{{60, 60}, over}, Case{{140, 140}, over}, Case{{160, 20}, {}}})
        EXPECT_EQ(ui_hit(engine.world(), c.at), c.expect) << c.at.x << "," << c.at.y;
}

TEST_F(UiCanvas, ClickNeedsPressAndReleaseOnTheSameButtonAndReachesItFromAChildImage) {
    Object b = image("b", {0, 0, 100, 50}, 0);
    button(b);
    Object icon = image("icon", {10, 10, 20, 20}, 1, b);  // an icon on the button takes the hit
    Object other = image("other", {200, 0, 100, 50}, 0);
    button(other);
    UiPointer ui(engine.world());
    auto click = [&ui](Vec2 down, Vec2 up) {
        ui.move(down);
        ui.press();
        ui.move(up);
        ui.release();
    };
    click({15, 15}, {80, 20});   // down on the icon, up on the button: one click of b
    click({50, 20}, {250, 20});  // dragged off to the other button: none
    b.get<UiButton>()->interactable = false;
    click({50, 20}, {50, 20});  // not interactable: none
    EXPECT_EQ(log, (std::vector<std::string>{"click b"}));
    (void)icon;
}

TEST_F(UiCanvas, AreasGetEnterExitAndTheUpGoesToWhereThePressWentDown) {
    Object a = image("a", {0, 0, 100, 100}, 0);
    area(a);
    Object inner = image("inner", {20, 20, 20, 20}, 1, a);
    area(inner);
    Object b = image("b", {200, 0, 100, 100}, 0);
    area(b);
    UiPointer ui(engine.world());
    ui.move({10, 10});
    ui.move({25, 25});  // onto the child: the parent stays hovered
    ui.press();
    ui.move({250, 50});  // dragged over b
    ui.release();
    ui.leave();
    EXPECT_EQ(log, (std::vector<std::string>{"enter a", "enter inner", "down inner", "exit inner", "exit a", "enter b",
                                             "up inner", "exit b"}));
}

TEST_F(UiCanvas, RefreshNoticesAnImageThatAppearsOrGoesUnderAStillPointer) {
    Object a = image("a", {0, 0, 100, 100}, 0);
    area(a);
    a.set_active(false);
    UiPointer ui(engine.world());
    ui.move({50, 50});
    a.set_active(true);
    ui.refresh();
    engine.world().destroy(a);
    ui.refresh();
    ui.press();
    ui.release();
    EXPECT_EQ(log, (std::vector<std::string>{"enter a"})) << "a destroyed area is not called";
}

TEST_F(UiCanvas, AHandlerMayDestroyItsOwnButton) {
    Object b = image("b", {0, 0, 100, 100}, 0);
    area(b);
    b.add<UiButton>().on_click = [b, this] {
        log.push_back("click");
        engine.world().destroy(b);
    };
    UiPointer ui(engine.world());
    ui.move({5, 5});
    ui.press();
    ui.release();
    ui.press();
    ui.release();
    engine.step_frame();
    EXPECT_EQ(log, (std::vector<std::string>{"enter b", "down b", "up b", "click"}));
}

TEST_F(UiCanvas, SmallTargetsAreHitAsIfTheSmallestTouchSizeButNeverThroughWhatLiesOverThem) {
    Object ground = image("ground", {0, 0, 720, 1280}, 0);  // takes no press
    Object small = image("small", {100, 100, 40, 20}, 1);   // centre 120, 110
    button(small);
    Object big = image("big", {300, 100, 100, 100}, 1);
    button(big);
    struct Case {
        Vec2 at;
        float min;
        Object expect;
    };
    const Case cases[] = {
        {{120, 110}, 0, small},    // on it
        {{120, 135}, 0, ground},   // beside it, no growth
        {{120, 135}, 60, small},   // grown to 60 x 60 about its centre
        {{120, 141}, 60, ground},  // past the grown edge
        {{405, 150}, 60, ground},  // a big target is not grown
        {{310, 150}, 60, big},
    };
    for (const Case& c : cases)
        EXPECT_EQ(ui_hit(engine.world(), c.at, c.min), c.expect) << c.at.x << "," << c.at.y << " min " << c.min;
    // A window over the small button: its grown margin does not reach through.
    Object window = image("window", {0, 125, 720, 400}, 5);
    EXPECT_EQ(ui_hit(engine.world(), {120, 135}, 60), window);
    EXPECT_EQ(ui_hit(engine.world(), {120, 110}, 60), small) << "where the window is not, the button still is";
    (void)ground;
}

TEST_F(UiCanvas, APressActsOnlyOnWhatWasInSightBeforeIt) {
    // The first tap of a double tap opens a window over the old button; the second lands on
    // the window's button. Only a press that began a settle time after the window first
    // showed acts on it; a press before any frame showed it never does.
    struct Case {
        std::uint32_t shown_ms, pressed_ms;
        bool clicks;
    };
    const std::uint32_t settle = UiPointer::kSettleMs;
    const Case cases[] = {
        {1000, 1000 + settle, true},
        {1000, 1000 + settle - 1, false},
        {1000, 1000, false},
        {1000, 990, false},                             // a press from before the frame that showed it
        {0xFFFFFF00u, 0xFFFFFF00u + settle + 5, true},  // across the clock's wrap
    };
    for (const Case& c : cases) {
        log.clear();
        Object win = image("win", {0, 0, 200, 200}, 5);
        button(win);
        area(win);
        UiPointer ui(engine.world());
        ui.move({50, 50});
        ui.frame(c.shown_ms);
        ui.frame(c.shown_ms + 16);  // later frames keep the first sighting
        ui.press(c.pressed_ms);
        ui.release();
        const bool clicked = std::find(log.begin(), log.end(), "click win") != log.end();
        const bool down = std::find(log.begin(), log.end(), "down win") != log.end();
        EXPECT_EQ(clicked, c.clicks) << c.shown_ms << " " << c.pressed_ms;
        EXPECT_EQ(down, c.clicks) << "the area takes the press only when the button does";
        engine.world().destroy(win);
        engine.step_frame();
    }
    // A button that was never drawn takes no timed press at all.
    Object fresh = image("fresh", {0, 0, 200, 200}, 5);
    button(fresh);
    log.clear();
    UiPointer ui(engine.world());
    ui.move({50, 50});
    ui.press(5000);
    ui.release();
    EXPECT_TRUE(log.empty());
}

}  // namespace
}  // namespace sufia
