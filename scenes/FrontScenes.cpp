#include "scenes/FrontScenes.h"

#include <initializer_list>
#include <string>
#include <vector>

#include "engine/Engine.h"
#include "frontend/AdMobBanner.h"
#include "frontend/CmSts.h"
#include "frontend/JampSene.h"
#include "frontend/MenuCoinSt.h"
#include "frontend/MenuMain.h"
#include "frontend/TimeDel.h"
#include "frontend/Top.h"
#include "frontend/info.h"

namespace sufia {

namespace {

constexpr int kHelpPages = 3;

Object image(const std::string& name, Object parent, Rect rect, const std::string& tex, int layer = 0) {
    Object o = create_object(name, parent);
    UiImage& img = o.add<UiImage>();
    img.rect = rect;
    img.texture = texture(tex);
    img.layer = layer;
    return o;
}

Object label(const std::string& name, Object parent, Rect rect, std::string text, float size = 32) {
    Object o = image(name, parent, rect, "");
    UiText& t = o.add<UiText>();
    t.text = std::move(text);
    t.size = size;
    return o;
}

// A button that calls an operation of the component T on `target`, looked up at the click
// (so a target that has gone makes the button do nothing).
template <class T>
Object button(const std::string& name, Object parent, Rect rect, std::string text, Object target,
              void (T::*op)(), int layer = 1) {
    Object o = image(name, parent, rect, "button", layer);
    o.add<UiText>().text = std::move(text);
    o.add<UiButton>().on_click = [target, op] {
        if (T* c = target.get<T>()) (c->*op)();
    };
    return o;
}

// The loading indicator every jump shows.
Object loading_indicator() {
    Object o = image("LoadingUi", {}, {0, 0, 720, 1280}, "loading", 100);
    label("LoadingText", o, {0, 600, 720, 80}, "Loading...", 48);
    return o;
}

// Panels the scene's start step hides anyway are built hidden, so that the first frame drawn
// (before any start step has run) does not flash them.
void hide(std::initializer_list<Object> objects) {
    for (Object o : objects) o.set_active(false);
}

Object jumps() {
    Object o = create_object("Jumps");
    JampSene& j = o.add<JampSene>();
    j.LoadingUi = loading_indicator();
    hide({j.LoadingUi});
    return o;
}

}  // namespace

void build_top() {
    image("Background", {}, {0, 0, 720, 1280}, "title_background");
    label("Title", {}, {0, 900, 720, 160}, "sufia", 96);
    Object title = create_object("Title scene");
    title.add<Top>();
    Object j = jumps();
    button("Start", {}, {160, 560, 400, 110}, "Start", j, &JampSene::MenuJump);
    button("Credits", {}, {160, 420, 400, 90}, "Credits", j, &JampSene::CreditJump);
    button("More", {}, {160, 300, 400, 90}, "More games", j, &JampSene::VarkoCmJump);
    button("HomePage", {}, {40, 160, 200, 80}, "Home page", title, &Top::PalinorHpJump);
    button("IosStore", {}, {260, 160, 200, 80}, "iOS", title, &Top::itunesJump);
    button("AndroidStore", {}, {480, 160, 200, 80}, "Android", title, &Top::googlePlayJump);
    create_object("Banner").add<AdMobBanner>();
}

void build_top_menu() {
    image("Background", {}, {0, 0, 720, 1280}, "menu_background");
    Object menuObj = create_object("Menu");
    MenuMain& menu = menuObj.add<MenuMain>();
    menu.LoadingUi = loading_indicator();

    label("Heading", {}, {0, 1080, 720, 120}, "Choose a stage", 64);
    button("MedalGame", {}, {110, 820, 500, 140}, "Medal stage", menuObj, &MenuMain::MainStages);
    button("TimeGame", {}, {110, 640, 500, 140}, "Time stage", menuObj, &MenuMain::TimeStages);
    button("Help", {}, {40, 460, 200, 100}, "Help", menuObj, &MenuMain::Helps);
    button("Ranking", {}, {260, 460, 200, 100}, "Ranking", menuObj, &MenuMain::showRanking);
    button("Video", {}, {480, 460, 200, 100}, "Free item", menuObj, &MenuMain::cmPanelOpen);
    button("Title", {}, {260, 320, 200, 90}, "Title", menuObj, &MenuMain::TopJump);

    // Help board: one page shown at a time.
    menu.infoBd = image("infoBd", {}, {40, 200, 640, 900}, "panel", 10);
    info& help = menu.infoBd.add<info>();
    help.infoBoad = image("infoBoad", menu.infoBd, {80, 320, 560, 720}, "", 11);
    help.pageCount = kHelpPages;
    help.infoImg.push_back(Texture{});
    for (int k = 1; k <= kHelpPages; ++k) help.infoImg.push_back(texture("help_page_" + std::to_string(k)));
    help.Prevbot = button("Prev", menu.infoBd, {80, 220, 160, 80}, "<", menu.infoBd, &info::Prevbots, 12);
    help.Nextbot = button("Next", menu.infoBd, {480, 220, 160, 80}, ">", menu.infoBd, &info::Nextbots, 12);
    button("Close", menu.infoBd, {280, 220, 160, 80}, "Close", menu.infoBd, &info::closed, 12);

    // Rewarded-video panel.
    menu.cmPanel = image("cmPanel", {}, {60, 400, 600, 480}, "panel", 20);
    menu.cmPanel.add<CmSts>();
    label("cmText", menu.cmPanel, {80, 700, 560, 120}, "Watch a video for a free item", 36);
    button("Play", menu.cmPanel, {160, 500, 400, 110}, "Watch", menuObj, &MenuMain::rewardBasedVideoStart, 21);
    button("cmClose", menu.cmPanel, {260, 420, 200, 70}, "Close", menu.cmPanel, &CmSts::close, 21);

    // The item a video won.
    menu.itemGetPanel = image("itemGetPanel", {}, {110, 440, 500, 420}, "panel", 30);
    label("itemGetText", menu.itemGetPanel, {130, 760, 460, 80}, "You got an item!", 40);
    menu.itemGetBoad = image("itemGetBoad", menu.itemGetPanel, {260, 560, 200, 200}, "", 31);
    button("itemGetClose", menu.itemGetPanel, {260, 460, 200, 80}, "OK", menuObj,
           &MenuMain::itemGetPanelClose, 31);
    menu.itemImgs = {Texture{}, texture("item_1"), texture("item_2"), texture("item_3")};
    hide({menu.LoadingUi, menu.infoBd, menu.cmPanel, menu.itemGetPanel});

    // Decorative coin rain; each coin takes itself away after a few seconds.
    Object coin = create_template("MenuCoin");
    coin.set_local_scale({0.5f, 0.5f, 0.5f});
    TimeDel& expire = coin.add<TimeDel>();
    expire.Times = 3;
    expire.Del = true;
    Object left = create_object("Bornpoint");
    left.set_position({-2.5f, 8, 0});
    Object right = create_object("Bornpoint2");
    right.set_position({2.5f, 8, 0});
    MenuCoinSt& rain = create_object("CoinRain").add<MenuCoinSt>();
    rain.Bornpoint = left;
    rain.Bornpoint2 = right;
    rain.CoinPrefab = coin;
}

void build_credit() {
    image("Background", {}, {0, 0, 720, 1280}, "credit_background");
    label("Heading", {}, {0, 1080, 720, 120}, "Credits", 64);
    const std::vector<std::string> lines = {"Game design and programming", "the sufia team", "",
                                            "Sounds and pictures", "made by the game itself"};
    for (std::size_t i = 0; i < lines.size(); ++i)
        label("Line" + std::to_string(i), {}, {0, 900 - 70 * static_cast<float>(i), 720, 60}, lines[i]);
    Object j = jumps();
    button("Title", {}, {60, 160, 280, 100}, "Title", j, &JampSene::TopJump);
    button("Menu", {}, {380, 160, 280, 100}, "Menu", j, &JampSene::MenuJump);
}

void build_varko_cm() {
    image("Background", {}, {0, 0, 720, 1280}, "promotion_background");
    label("Heading", {}, {0, 1080, 720, 120}, "More games", 64);
    image("Promotion", {}, {110, 420, 500, 560}, "promotion");
    Object j = jumps();
    button("Title", {}, {220, 160, 280, 100}, "Title", j, &JampSene::TopJump);
}

void register_front_scenes(Engine& engine) {
    engine.register_scene("Top", &build_top);
    engine.register_scene("TopMenu", &build_top_menu);
    engine.register_scene("Credit", &build_credit);
    engine.register_scene("VarkoCM", &build_varko_cm);
}

}  // namespace sufia
