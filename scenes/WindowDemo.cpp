/*
 * Builds a self-contained demo scene and answers its one button. The entry point creates the
 * behaviour first, then the 3D field, the board and the top bar; the board step stores the button
 * and counter handles in the behaviour. Pointer events reach the behaviour through callbacks that
 * look it up on its object, and a press raises the count, plays the sound and refreshes the
 * digits.
 */
#include "scenes/WindowDemo.h"

#include <string>

#include "frontend/SUJI_APP.h"

namespace sufia {

void WindowDemo::Press() {
    ++clicks;
    play_once(press_sound);
    // The count is already raised here, so the first press shows 1. A counter object with no digit
    // display still counts and plays.
    if (auto* digits = counter.get<SUJI_APP>()) digits->SujiSTS(clicks);
}

void WindowDemo::HoverOn() {
    hovered = true;
    // Sets a fixed tint instead of scaling the current one, so repeated enters do not add up and
    // HoverOff restores the plain picture exactly.
    if (auto* img = button.get<UiImage>()) img->tint = {1.15f, 1.15f, 1.15f, 1};
}

void WindowDemo::HoverOff() {
    hovered = false;
    if (auto* img = button.get<UiImage>()) img->tint = {1, 1, 1, 1};
}

namespace {

Object model(std::string name, Shape shape, Vec3 pos, Vec3 size, Color c, Finish f = Finish::Glossy) {
    Object o = create_object(std::move(name));
    o.set_position(pos);
    Model& m = o.add<Model>();
    m.shape = shape;
    m.size = size;
    m.color = c;
    m.finish = f;
    return o;
}

// Unlike the shared helper in Widgets, this one takes the texture before the rect and the parent
// last.
Object image(std::string name, std::string_view tex, Rect rect, int layer, Object parent = {}) {
    Object o = create_object(std::move(name), parent);
    UiImage& img = o.add<UiImage>();
    img.texture = texture(tex);
    img.rect = rect;
    img.layer = layer;
    return o;
}

void build_field() {
    Object cam = create_object("FieldCamera");
    cam.set_position({0, 7.5f, -8.5f});
    // The back of this field is at +z. Pitched down 38 degrees from a height of 7.5, the view axis
    // meets the floor about 9.6 units ahead, near z = 1.1, close to the floor's centre at z = 1.
    cam.set_rotation(from_euler_degrees(38, 0, 0));
    Camera& c = cam.add<Camera>();
    c.field_of_view = 50;
    c.viewport = kDemoFieldViewport;
    c.background = {0.07f, 0.09f, 0.16f, 1};

    // Centred 0.2 below zero with a height of 0.4, the floor has its top at y = 0; the heights of
    // the pusher, coins and prizes count from there.
    model("Floor", Shape::Box, {0, -0.2f, 1}, {8, 0.4f, 10}, {0.16f, 0.36f, 0.3f, 1}, Finish::Matte);
    model("BackWall", Shape::Box, {0, 1.5f, 6.2f}, {8, 3.4f, 0.4f}, {0.3f, 0.22f, 0.42f, 1});
    model("LeftGlass", Shape::Box, {-4.1f, 1, 1}, {0.2f, 2.4f, 10}, {0.6f, 0.8f, 1, 0.25f});
    model("RightGlass", Shape::Box, {4.1f, 1, 1}, {0.2f, 2.4f, 10}, {0.6f, 0.8f, 1, 0.25f});
    model("Pusher", Shape::Box, {0, 0.45f, 4}, {7.8f, 0.9f, 3.6f}, {0.55f, 0.6f, 0.7f, 1}, Finish::Glossy);
    model("TreasureBox", Shape::Box, {0, 2.6f, 5.2f}, {1.6f, 1.1f, 1}, {0.9f, 0.62f, 0.15f, 1}, Finish::Metal);

    // Coins as the field will hold them: cylinder bodies, some lying flat, some tilted on others.
    int n = 0;
    for (int row = 0; row < 5; ++row)
        for (int col = 0; col < 7; ++col) {
            // Leaves out slots 3, 7, 11 and so on up to 31, so 27 of the 35 slots get a coin. n
            // rises for placed coins only, which keeps the names Coin0 to Coin26 without gaps.
            if ((row * 7 + col) % 4 == 3) continue;
            Object coin = create_object("Coin" + std::to_string(n++));
            coin.set_tag("COIN");
            // Odd rows shift by half a coin: x runs -3 to 3 in even rows and -2.5 to 3.5 in odd
            // ones, inside the glass at 4.
            const float x = -3 + static_cast<float>(col) + (row % 2 ? 0.5f : 0);
            const float z = 1.8f - static_cast<float>(row) * 1.1f;
            const bool tilted = (row + col) % 5 == 0;
            // A coin 1 unit across tilted by 18 degrees dips about 0.15 below its centre, so at
            // the flat height of 0.08 its edge would sink into the floor.
            coin.set_position({x, tilted ? 0.3f : 0.08f, z});
            coin.set_rotation(from_euler_degrees(tilted ? 18.f : 0.f, static_cast<float>(col * 25), 0));
            coin.add<RigidBody>();
        }
    // Prize pieces: a few spheres of the board's colours.
    const Color prizes[3] = {{0.9f, 0.22f, 0.21f, 1}, {0.12f, 0.53f, 0.9f, 1}, {0.26f, 0.63f, 0.28f, 1}};
    for (int i = 0; i < 3; ++i)
        model("Prize" + std::to_string(i), Shape::Sphere, {-2.2f + 2.2f * static_cast<float>(i), 0.45f, -1.4f},
              {0.9f, 0.9f, 0.9f}, prizes[i]);
}

void build_board(WindowDemo& demo) {
    image("BoardPanel", "panel", {96, 16, 528, 528}, 0);
    for (int r = 0; r < 5; ++r)
        for (int c = 0; c < 5; ++c) {
            // Each sphere's object sits at its cell's centre; the rect is centred on it.
            Object cell = image("Cell" + std::to_string(r * 5 + c + 1), "sphere_" + std::to_string(demo_sphere(c, r)),
                                {-44, -44, 88, 88}, 1);
            // Cell1, at column 0 and row 0, lands at 120 + 48 = 168 and 40 + 48 = 88.
            cell.set_position({kDemoBoardOrigin.x + (static_cast<float>(c) + 0.5f) * kDemoCell,
                               kDemoBoardOrigin.y + (static_cast<float>(r) + 0.5f) * kDemoCell, 0});
            if (r == 4 && c == 2) {  // one sphere breathes, to show animation on the canvas
                Animator& a = cell.add<Animator>();
                // The clip starts and ends at scale 1, so the loop has no jump.
                AnimationClip& clip = a.add_clip("pulse", 1.2);
                clip.loop = true;
                clip.key({0, std::nullopt, Vec3{1, 1, 1}, std::nullopt})
                    .key({0.6, std::nullopt, Vec3{1.12f, 1.12f, 1}, std::nullopt})
                    .key({1.2, std::nullopt, Vec3{1, 1, 1}, std::nullopt});
                a.default_clip = "pulse";
            }
        }

    // The sound button with its label, hover highlight and the press counter beside it.
    Object button = image("SoundButton", "button_green", kDemoButtonRect, 2);
    UiText& label = button.add<UiText>();
    label.text = "Play sound";
    label.size = 30;
    demo.button = button;
    UiButton& b = button.add<UiButton>();
    // The callbacks hold the object handle and look the behaviour up at each event, so none keeps
    // a pointer to it, and the event is dropped when no WindowDemo is found.
    Object self = demo.object();
    b.on_click = [self] {
        if (auto* d = self.get<WindowDemo>()) d->Press();
    };
    PointerArea& area = button.add<PointerArea>();
    area.on_enter = [self] {
        if (auto* d = self.get<WindowDemo>()) d->HoverOn();
    };
    area.on_exit = [self] {
        if (auto* d = self.get<WindowDemo>()) d->HoverOff();
    };

    Object counter = create_object("PressCounter");
    SUJI_APP& digits = counter.add<SUJI_APP>();
    Texture* slots[10] = {&digits.guiTime0, &digits.guiTime1, &digits.guiTime2, &digits.guiTime3, &digits.guiTime4,
                          &digits.guiTime5, &digits.guiTime6, &digits.guiTime7, &digits.guiTime8, &digits.guiTime9};
    for (int d = 0; d < 10; ++d) *slots[d] = texture("digit_" + std::to_string(d));
    digits.Counts = 3;
    // Four elements for three places, because element 0 is unused. The places start at x = 584,
    // 548 and 512, just right of the button's end at 500.
    digits.SUJI.resize(4);
    for (int i = 1; i <= 3; ++i)  // SUJI[1] the ones, rightmost
        digits.SUJI[i] = image("Place" + std::to_string(i), "digit_0",
                               {620 - 36.f * static_cast<float>(i), 572, 34, 52}, 2, counter);
    demo.counter = counter;
}

void build_top_bar() {
    image("TopBar", "panel", {0, 1196, 720, 84}, 0).get<UiImage>()->tint = {0.8f, 0.85f, 1, 1};
    image("CoinIcon", "coin", {24, 1208, 60, 60}, 1);
    Object title = create_object("Title");
    title.set_position({400, 1238, 0});
    UiText& t = title.add<UiText>();
    t.text = "Window demo";
    t.size = 40;
    t.color = {1, 0.93f, 0.7f, 1};
    t.layer = 1;
    image("Mystery", "no_such_art_yet", {640, 1204, 68, 68}, 1);  // unknown art shows its name
}

}  // namespace

void build_window_demo() {
    Object root = create_object("Demo");
    WindowDemo& demo = root.add<WindowDemo>();
    demo.press_sound = sound("se_coin");
    root.add<AudioSource>();
    Object music = create_object("Music");
    AudioSource& m = music.add<AudioSource>();
    m.clip = sound("bgm_1");
    m.loop = true;
    m.volume = 0.8f;
    build_field();
    build_board(demo);
    build_top_bar();
    // Needs build_board to have run, since that sets demo.counter; it puts the display at the
    // starting count.
    demo.counter.get<SUJI_APP>()->SujiSTS(0);
}

}  // namespace sufia
