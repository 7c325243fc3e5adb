/*
 * Builds the title, menu, credits and promotion screens as trees of images, texts and buttons, and
 * hands the four builders to the engine under their scene names. The small helpers at the top make
 * the pieces; the builders place them by fixed boxes and layers. A button or back key keeps an
 * object handle and a member function, and finds the component only when it is used, so control
 * runs from the tap to the component and not back through this code. The menu's panels are built
 * complete, leave their handles in MenuMain's fields and are then switched off together. Windows
 * stack by layer: help at 9 to 12, the video offer at 19 to 21, the item won at 29 to 31, and the
 * loading picture over them at 100.
 */
#include "scenes/FrontScenes.h"

#include <initializer_list>
#include <string>
#include <vector>

#include "board/BoardRules.h"
#include "engine/Engine.h"
#include "field/FieldRules.h"
#include "frontend/AdMobBanner.h"
#include "frontend/CmSts.h"
#include "frontend/JampSene.h"
#include "frontend/MenuCoinSt.h"
#include "frontend/MenuMain.h"
#include "frontend/TimeDel.h"
#include "frontend/Top.h"
#include "frontend/info.h"
#include "scenes/Badges.h"
#include "scenes/Decor.h"
#include "scenes/Widgets.h"

namespace sufia {

namespace {

// Has to agree with the number of entries help_pages() returns and with the textures help_page_1
// to help_page_5. help_board() reads one entry per page up to this count, so raising it needs a
// new entry in that list too, while an entry added without raising it is not shown.
constexpr int kHelpPages = 5;
constexpr int kButtonLayer = 3;  // over the coin rain

constexpr Color kGold{1, 0.86f, 0.35f, 1};
constexpr Color kInk{0.08f, 0.05f, 0.2f, 1};
constexpr Color kPale{0.86f, 0.88f, 1, 1};

// The look of a text, with defaults so that a caller names only what differs, as in {.size = 60,
// .color = kGold}. Such named initialisers must follow the order of the fields here, so moving a
// field breaks the callers that use both it and its neighbour.
struct Words {
    float size = 32;
    Color color{1, 1, 1, 1};
    float outline = 0;
    Color outline_color = kInk;
    TextAlign align = TextAlign::Center;
};

// Adds the text to an object that already exists and hands back the component, so that the caller
// can set what Words does not carry: label() sets the layer that way.
UiText& words(Object o, std::string text, Rect rect, Words w) {
    UiText& t = o.add<UiText>();
    t.text = std::move(text);
    t.rect = rect;
    t.size = w.size;
    t.color = w.color;
    t.outline = w.outline;
    t.outline_color = w.outline_color;
    t.align = w.align;
    return t;
}

// A text on its own (no picture under it) at `layer`.
Object label(const std::string& name, Object parent, Rect rect, std::string text, Words w = {}, int layer = 2) {
    Object o = create_object(name, parent);
    words(o, std::move(text), rect, w).layer = layer;
    return o;
}

// A button that calls an operation of the component T on `target`, looked up at the click
// (so a target that has gone makes the button do nothing).
template <class T>
Object button(const std::string& name, Object parent, Rect rect, std::string text, Object target, void (T::*op)(),
              int layer = kButtonLayer, const std::string& tex = "button", float size = 32) {
    Object o = image(name, parent, rect, tex, layer);
    // Unlike in words(), the text gets no box or layer of its own here and keeps UiText's
    // defaults; the box and the layer passed in go to the picture. Cards that need words in a set
    // place therefore pass an empty text and add labels.
    UiText& t = o.add<UiText>();
    t.text = std::move(text);
    t.size = size;
    t.outline = 2;
    t.outline_color = kInk;
    // Both values are captured by copy, because the click comes long after the scene builder and
    // its locals are gone. T is worked out from the operation passed, so the target must carry
    // exactly the component that operation belongs to.
    o.add<UiButton>().on_click = [target, op] {
        if (T* c = target.get<T>()) (c->*op)();
    };
    return o;
}

// The loading indicator every jump shows.
Object loading_indicator() {
    // Covers the full canvas at layer 100, with its words at 101. The highest panel here ends at
    // 31, so a jump started from an open panel still shows the indicator on top.
    Object o = image("LoadingUi", {}, {0, 0, 720, 1280}, "loading", 100);
    label("LoadingText", o, {0, 480, 720, 80}, "Loading...", {.size = 44, .color = kGold}, 101);
    return o;
}

// Panels the scene's start step hides anyway are built hidden, so that the first frame drawn
// (before any start step has run) does not flash them.
void hide(std::initializer_list<Object> objects) {
    for (Object o : objects) o.set_active(false);
}

// One object carries the scene's jump operations and its hidden loading picture; the title,
// credits and promotion screens pass it as the target of their buttons. The menu does without it,
// since MenuMain has its own LoadingUi and its own jump back to the title.
Object jumps() {
    Object o = create_object("Jumps");
    JampSene& j = o.add<JampSene>();
    j.LoadingUi = loading_indicator();
    hide({j.LoadingUi});
    return o;
}

// A heading at the top of a screen.
void heading(const std::string& text) {
    // Boxes are x, y, width and height, with y counted up from the bottom edge of the canvas: this
    // one reaches from 1110 to 1220, which leaves 60 units free under the top at 1280.
    label("Heading", {}, {0, 1110, 720, 110}, text, {.size = 60, .color = kGold, .outline = 4}, 2);
}

// A dark veil over the whole screen under a window, which also keeps taps off what is under it.
void shade(Object window, int layer) {
    // The veil is a child of its window, so it belongs to the window's tree and needs no handle of
    // its own. Its layer must lie just under the window's picture and over whatever the window
    // covers: 9 under 10, 19 under 20, 29 under 30.
    Object o = create_object(window.name() + "Shade", window);
    UiImage& img = o.add<UiImage>();
    img.rect = {0, 0, 720, 1280};
    img.tint = {0.02f, 0.02f, 0.08f, 0.6f};
    img.layer = layer;
}

// The object that holds the key and the one that is acted on may differ. The panel for a won item
// holds the key itself, for instance, while the operation that closes it belongs to the menu
// object.
template <class T>
void back_key(Object o, Object target, void (T::*op)()) {
    o.add<BackKey>().on_back = [target, op] {
        if (T* c = target.get<T>()) (c->*op)();
    };
}

// --- the help pages ------------------------------------------------------------------------

struct Page {
    std::string heading;
    std::string body;
};

// The help pages, their numbers taken from the rules themselves.
std::vector<Page> help_pages() {
    using namespace board_rules;
    using field_rules::kChanceSeconds, field_rules::kTimeStageBank;
    // The page on gold says "double" in words instead of printing a constant, so a change to
    // either score stops the build here rather than leaving the help out of step with the rules.
    static_assert(kGoldPoints == 2 * kPoints, "the help says gold scores double");
    const auto n = [](auto v) { return std::to_string(v); };
    // "3, 4 or 5"
    std::string lengths = n(kLineMin);
    // The last length is joined with " or ", the ones before it with a comma: from 3 to 5 the text
    // grows as "3", "3, 4", "3, 4 or 5". If both limits were equal the loop would not run and the
    // single number would stand alone.
    for (i32 len = kLineMin + 1; len <= kLineMax; ++len) lengths += (len == kLineMax ? " or " : ", ") + n(len);
    // "3-2-1"
    std::string countdown = n(kCountdownFrom);
    for (i32 k = kCountdownFrom - 1; k >= 1; --k) countdown += "-" + n(k);
    // The order of this list is the order of the pages: the first entry is shown over help_page_1,
    // the second over help_page_2 and so on. A longer body must still fit the box that
    // help_board() gives the words.
    return {
        {"Make lines", "Line up " + lengths +
                           " spheres of one colour in a row or a column. They burst, and their points "
                           "fly up to the field as coins. New lines made by the refill chain on.\n\n"
                           "Tap two spheres to swap them: a swap costs " +
                           n(kSwapCost) +
                           " coins.\n\n"
                           "Drag a strip beside a row left or right to slide that row: free.\n\n"
                           "The round button turns the " +
                           n(kRing.size()) + " spheres around the centre: free."},
        {"The coin field",
         "Coins drop onto the field and the pusher shoves them forward. Every coin that falls over the "
         "front edge goes into your bank.\n\n"
         "Clears also drop prize pieces. Push one over the edge to win it: a reach, a slide, side "
         "pockets that catch the coins at the sides, a stored item, gold or zombies."},
        {"Reach and fever", "A colour gone from the board may leave for good. At " + n(kThreeColours) +
                                " colours, wait for a "
                                "reach.\n\n"
                                "Reach: a " +
                                n(kChanceSeconds) + "-second chance. Bring the board down to " + n(kFeverColours) +
                                " colours in time for a FEVER: every sphere scores and the treasure box spurts coins."},
        // A page of its own: with the reach and the fever it ran out of its box at a phone's
        // smallest text.
        {"Zombies and gold",
         "Zombies: while the zombie colour is in play, clears pay nothing and no colour leaves. "
         "Clear every zombie sphere off the board to end it.\n\n"
         "Gold spheres score double."},
        {"Items and stages",
         "Items, right of the board: clear the zombies, open the side pockets, or start a fever. "
         "Prize pieces and the free video in the menu give more.\n\n"
         "Medal stage: your bank is kept from play to play.\n\n"
         "Time stage: " +
             n(kTimeStageBank) + " coins, " + countdown + " and " + n(kTimeStageSeconds) +
             " seconds. A fever holds the clock. Your bank at time-up goes on the ranking.\n\n"
             "Escape: the menu window in a stage, back in the menus."},
    };
}

// Builds the help window and leaves its handle in the menu. The info component on the window holds
// the pictures and the page count and takes the taps on Back, Next and Close; a separate
// PageCaption supplies the words that go with the picture.
void help_board(MenuMain& menu) {
    menu.infoBd = image("infoBd", {}, {24, 110, 672, 1150}, "dialog", 10);
    shade(menu.infoBd, 9);
    info& help = menu.infoBd.add<info>();
    help.infoBoad = image("infoBoad", menu.infoBd, {60, 300, 600, 880}, "", 11);
    help.pageCount = kHelpPages;
    // Slot 0 is a blank, so that a page number indexes the list directly: infoImg[1] is
    // help_page_1, and with five pages the list has six entries.
    help.infoImg.push_back(Texture{});
    for (int k = 1; k <= kHelpPages; ++k) help.infoImg.push_back(texture("help_page_" + std::to_string(k)));
    // The words of the page shown, over its picture.
    Object captions = create_object("HelpCaptions", menu.infoBd);
    PageCaption& c = captions.add<PageCaption>();
    // The caption is given the picture object, not a page number. Its entries pair the same
    // textures that info holds with their words, so both lists must be filled from one set of
    // textures.
    c.page = help.infoBoad;
    const std::vector<Page> pages = help_pages();
    // The two labels below take their first words from pages[0], which needs at least one page.
    static_assert(kHelpPages >= 1);
    for (int k = 1; k <= kHelpPages; ++k) {
        const Page& p = pages[static_cast<std::size_t>(k - 1)];
        // The two lists count differently: infoImg has the blank in front and the words do not, so
        // page 5 pairs infoImg[5] with pages[4].
        c.pages.push_back({help.infoImg[static_cast<std::size_t>(k)], {p.heading, p.body}});
    }
    c.heading = label("HelpHeading", menu.infoBd, {70, 1088, 580, 80}, pages[0].heading,
                      {.size = 40, .color = kGold, .outline = 3}, 12);
    // The whole light part of the page under its picture: at a phone's smallest text the
    // longest page still fits.
    c.body = label("HelpBody", menu.infoBd, {72, 306, 576, 492}, pages[0].body,
                   {.size = 25, .color = {0.12f, 0.1f, 0.25f, 1}, .align = TextAlign::Left}, 12);
    // The window keeps the handles of Back and Next, but not of Close. The three buttons are 170
    // wide at x 60, 275 and 490, which leaves equal gaps of 45 between them.
    help.Prevbot = button("Prev", menu.infoBd, {60, 160, 170, 90}, "< Back", menu.infoBd, &info::Prevbots, 12,
                          "button_purple", 28);
    help.Nextbot = button("Next", menu.infoBd, {490, 160, 170, 90}, "Next >", menu.infoBd, &info::Nextbots, 12,
                          "button_green", 28);
    button("Close", menu.infoBd, {275, 160, 170, 90}, "Close", menu.infoBd, &info::closed, 12, "button_red", 28);
    back_key(menu.infoBd, menu.infoBd, &info::closed);
}

// The medal stage's bank, as the stage will start with it.
void menu_bank() {
    Object bank = image("MenuBank", {}, {210, 1030, 300, 64}, "coin_counter", 2);
    // The digits hang under the counter picture as an object of their own, and BankShow on the
    // picture reaches them through its display handle. Their box ends at 500, just inside the
    // picture's right edge at 510.
    Object bankDigits = create_object("MenuBankDigits", bank);
    fitted_digits(bankDigits, {264, 1038, 236, 48}, 10, 2);
    bank.add<BankShow>().display = bankDigits;
}

// The stage cards: the medal stage, the time stage and the day's time stage.
void stage_cards(Object menuObj) {
    // The card is a button with no text; its title and note are labels at layer 4, one above the
    // card's 3. A child's box is given in canvas units, not relative to its parent: the title at y
    // 930 lies inside the card because the card spans 850 to 1010. Moving a card means moving its
    // labels by the same amount.
    Object medal = button("MedalGame", {}, {80, 850, 560, 160}, "", menuObj, &MenuMain::MainStages, kButtonLayer,
                          "card_medal");
    label("MedalTitle", medal, {240, 930, 390, 64}, "Medal stage",
          {.size = 44, .outline = 3, .outline_color = {0.45f, 0.15f, 0, 1}, .align = TextAlign::Left}, 4);
    label("MedalNote", medal, {240, 854, 390, 76}, "Your coin bank is kept between plays",
          {.size = 22,
           .color = {1, 0.97f, 0.88f, 1},
           .outline = 2,
           .outline_color = {0.45f, 0.15f, 0, 1},
           .align = TextAlign::Left},
          4);
    Object timed = button("TimeGame", {}, {80, 664, 560, 156}, "", menuObj, &MenuMain::TimeStages, kButtonLayer,
                          "card_time");
    label("TimeTitle", timed, {240, 740, 390, 64}, "Time stage",
          {.size = 44, .outline = 3, .outline_color = {0.05f, 0.15f, 0.45f, 1}, .align = TextAlign::Left}, 4);
    // The seconds and the starting coins are printed from the rules' constants, so the card
    // follows a change of the rules, as the help page does.
    label("TimeNote", timed, {240, 666, 390, 74},
          std::to_string(board_rules::kTimeStageSeconds) + " seconds from " +
              std::to_string(field_rules::kTimeStageBank) + " coins: bank all you can",
          {.size = 22,
           .color = {0.92f, 0.97f, 1, 1},
           .outline = 2,
           .outline_color = {0.05f, 0.15f, 0.45f, 1},
           .align = TextAlign::Left},
          4);
    // 100 tall: 44 CSS px on a phone 320 px wide.
    button("Daily", {}, {80, 562, 560, 100}, "Daily: the day's time stage", menuObj, &MenuMain::DailyStage,
           kButtonLayer, "button_orange", 28);
}

// The rewarded-video panel: watch a video for a free item.
void video_panel(MenuMain& menu, Object menuObj) {
    // Two components share this panel: closing it is an operation of CmSts on the panel itself,
    // while Watch goes to MenuMain on the menu object. That is why the function needs both the
    // menu and its object.
    menu.cmPanel = image("cmPanel", {}, {60, 400, 600, 480}, "dialog", 20);
    shade(menu.cmPanel, 19);
    menu.cmPanel.add<CmSts>();
    back_key(menu.cmPanel, menu.cmPanel, &CmSts::close);
    label("cmText", menu.cmPanel, {90, 690, 540, 150}, "Watch a short video and win a free item",
          {.size = 36, .color = kGold, .outline = 2}, 21);
    for (int k = 1; k <= 3; ++k) {
        Object icon = image("cmItem" + std::to_string(k), menu.cmPanel,
                            {150 + 150 * static_cast<float>(k - 1), 616, 120, 100}, "item_" + std::to_string(k), 21);
        // Each icon ends up 90 units square at x 165, 315 or 465. Their middles are then 210, 360
        // and 510, evenly spaced about the centre of the 720 wide canvas.
        icon.get<UiImage>()->rect = {165 + 150 * static_cast<float>(k - 1), 614, 90, 90};
    }
    button("Play", menu.cmPanel, {160, 500, 400, 100}, "Watch", menuObj, &MenuMain::rewardBasedVideoStart, 21,
           "button_green", 36);
    button("cmClose", menu.cmPanel, {260, 420, 200, 70}, "Close", menu.cmPanel, &CmSts::close, 21, "button_red", 26);
}

// The item a video won, named under its picture.
void item_won_panel(MenuMain& menu, Object menuObj) {
    menu.itemGetPanel = image("itemGetPanel", {}, {110, 420, 500, 460}, "dialog", 30);
    shade(menu.itemGetPanel, 29);
    back_key(menu.itemGetPanel, menuObj, &MenuMain::itemGetPanelClose);
    label("itemGetText", menu.itemGetPanel, {130, 780, 460, 80}, "You got an item!",
          {.size = 40, .color = kGold, .outline = 3}, 31);
    menu.itemGetBoad = image("itemGetBoad", menu.itemGetPanel, {280, 590, 160, 160}, "", 31);
    // Slot 0 is blank, so the item's number is its index: item 2 has its picture at itemImgs[2].
    menu.itemImgs = {Texture{}, texture("item_1"), texture("item_2"), texture("item_3")};
    Object name = create_object("itemGetName", menu.itemGetPanel);
    PageCaption& named = name.add<PageCaption>();
    named.page = menu.itemGetBoad;
    named.body = label("itemGetWhat", menu.itemGetPanel, {130, 540, 460, 50}, "", {.size = 28, .color = kPale}, 31);
    // The name is chosen by the picture on itemGetBoad, so these pairs must keep the order of the
    // item textures. An additional item needs an entry here, a picture in itemImgs and an icon in
    // video_panel(). The headings stay empty because this caption is given only a body label.
    named.pages = {{menu.itemImgs[1], {"", "Zombie clear"}},
                   {menu.itemImgs[2], {"", "Side pockets"}},
                   {menu.itemImgs[3], {"", "Fever"}}};
    button("itemGetClose", menu.itemGetPanel, {260, 446, 200, 80}, "OK", menuObj, &MenuMain::itemGetPanelClose, 31,
           "button_green", 34);
}

// Decorative coin rain across the screen, behind the buttons; each coin takes itself away
// after a few seconds.
void coin_rain() {
    // The coin is a template handed to MenuCoinSt as its prefab, so what is set on it here, the
    // expiry included, is meant for the coins made from it.
    Object coin = create_template("MenuCoin");
    UiImage& pic = coin.add<UiImage>();
    pic.texture = texture("coin");
    // The box is centred on the object's own origin, 26 units to each side, so a coin's position
    // is the middle of its picture.
    pic.rect = {-26, -26, 52, 52};
    pic.layer = 1;
    // The coins are only scenery and must not catch taps as they fall across the screen.
    pic.blocks_pointer = false;
    coin.add<CoinFall>();
    TimeDel& expire = coin.add<TimeDel>();
    expire.Times = 3;
    expire.Del = true;
    Object left = create_object("Bornpoint");
    // Both starting points lie 40 units above the top of the canvas at 1280. A coin reaches only
    // 26 units down from its middle, so it starts wholly out of sight and falls into view.
    left.set_position({200, 1320, 0});
    Object right = create_object("Bornpoint2");
    right.set_position({520, 1320, 0});
    MenuCoinSt& rain = create_object("CoinRain").add<MenuCoinSt>();
    rain.Bornpoint = left;
    rain.Bornpoint2 = right;
    rain.CoinPrefab = coin;
}

}  // namespace

void build_top() {
    image("Background", {}, {0, 0, 720, 1280}, "title_background");
    image("Logo", {}, {60, 800, 600, 330}, "title_logo", 1);
    label("Title", {}, {80, 805, 560, 130}, "sufia",
          {.size = 112, .outline = 6, .outline_color = {0.3f, 0.02f, 0.4f, 1}});
    label("Tagline", {}, {60, 728, 600, 60}, "line up the spheres, push the coins",
          {.size = 28, .color = kPale, .outline = 2});
    // The title screen uses two targets: this object, whose Top component opens the outside pages,
    // and the one from jumps(), which changes scenes. Both are made before the buttons that are
    // bound to them.
    Object title = create_object("Title scene");
    title.add<Top>();
    Object j = jumps();
    button("Start", {}, {160, 560, 400, 120}, "Start", j, &JampSene::MenuJump, kButtonLayer, "button_green", 44);
    button("Credits", {}, {160, 430, 400, 96}, "Credits", j, &JampSene::CreditJump);
    button("More", {}, {160, 314, 400, 96}, "More games", j, &JampSene::VarkoCmJump, kButtonLayer, "button_purple");
    // A desktop window has no other way out but its title bar; a page or a phone has its own.
    if (Engine* e = Engine::current(); e && e->can_quit()) {
        // At the top left: the sound badge has the top right.
        Object quit = image("Quit", {}, {20, 1176, 170, 80}, "button_red", kButtonLayer);
        // Put together by hand because button() binds an operation of a component on an object,
        // and quitting belongs to the engine. The text settings repeat those of button() so that
        // it looks like the others.
        UiText& t = quit.add<UiText>();
        t.text = "Quit";
        t.size = 32;
        t.outline = 2;
        t.outline_color = kInk;
        // The engine is asked for again at the click instead of keeping the pointer found while
        // building, so the button does nothing if there is no current engine by then.
        quit.add<UiButton>().on_click = [] {
            if (Engine* now = Engine::current()) now->quit();
        };
    }
    // The outside pages: only those with an address get a button, spread along one row.
    struct Link {
        const char* name;
        const char* text;
        // Refers to the string in the settings without copying it, and is used only to decide
        // whether the button is built. The tap goes to the Top operation, which is not given this
        // address.
        const std::string& url;
        void (Top::*open)();
    };
    const ServiceSettings& cfg = service_settings();
    const Link links[] = {{"HomePage", "Home page", cfg.home_page_url, &Top::PalinorHpJump},
                          {"IosStore", "iOS app", cfg.ios_store_url, &Top::itunesJump},
                          {"AndroidStore", "Android app", cfg.android_store_url, &Top::googlePlayJump}};
    int shown = 0;
    for (const Link& l : links) shown += !l.url.empty();
    // Centres the row on x 360, counting 200 for each button and 20 for each gap. Two buttons take
    // 420, so they start at 150 and 370 and end at 570; three take 640 and start at 40. With none
    // the value is not used, since the loop below skips all the links.
    float x = 360 - (200.f * static_cast<float>(shown) + 20.f * static_cast<float>(shown - 1)) / 2;
    for (const Link& l : links) {
        if (l.url.empty()) continue;
        button(l.name, {}, {x, 180, 200, 80}, l.text, title, l.open, kButtonLayer, "button_grey", 24);
        // One button's width plus one gap, which must match the 200 and 20 in the sum above. A
        // skipped link does not get this far, so it leaves no hole in the row.
        x += 220;
    }
    create_object("Banner").add<AdMobBanner>();
}

void build_top_menu() {
    image("Background", {}, {0, 0, 720, 1280}, "menu_background");
    Object menuObj = create_object("Menu");
    // The menu component is made first, because the buttons aim at its object and the panel
    // builders below write their handles into its fields through this reference.
    MenuMain& menu = menuObj.add<MenuMain>();
    menu.LoadingUi = loading_indicator();
    // Escape from the menu goes back to the title; the panels below take it while they show.
    back_key(menuObj, menuObj, &MenuMain::TopJump);

    heading("Choose a stage");
    menu_bank();
    stage_cards(menuObj);
    // This row ends at y 560, two units under the Daily button, which ends at 662, two units under
    // the time stage card. None of them can grow taller without its neighbours being moved.
    // Across, the three buttons are 200 wide with gaps of 20.
    button("Help", {}, {40, 460, 200, 100}, "Help", menuObj, &MenuMain::Helps, kButtonLayer, "button_green");
    button("Ranking", {}, {260, 460, 200, 100}, "Ranking", menuObj, &MenuMain::showRanking, kButtonLayer,
           "button_orange", 30);
    button("Video", {}, {480, 460, 200, 100}, "Free item", menuObj, &MenuMain::cmPanelOpen, kButtonLayer,
           "button_purple", 28);
    button("Title", {}, {260, 310, 200, 90}, "Title", menuObj, &MenuMain::TopJump, kButtonLayer, "button_grey");

    // Help board: one page shown at a time.
    help_board(menu);
    video_panel(menu, menuObj);
    item_won_panel(menu, menuObj);
    // Has to come after the three panel builders, since it works on the handles they have just
    // stored. Any further panel that starts closed belongs in this list as well.
    hide({menu.LoadingUi, menu.infoBd, menu.cmPanel, menu.itemGetPanel});
    coin_rain();
}

void build_credit() {
    image("Background", {}, {0, 0, 720, 1280}, "credit_background");
    heading("Credits");
    struct Line {
        const char* text;
        // Marks a caption, drawn larger and in gold; the other lines are the smaller, pale entries
        // beneath them.
        bool title;
    };
    const Line lines[] = {{"Game design and programming", true},
                          {"the sufia team", false},
                          {"Pictures and sounds", true},
                          {"made by the game itself as it starts", false},
                          {"Letters", true},
                          {"DejaVu Sans", false},
                          {"Thank you for playing!", true}};
    float y = 980;
    for (std::size_t i = 0; i < std::size(lines); ++i) {
        const Line& l = lines[i];
        label("Line" + std::to_string(i), {}, {40, y, 640, 60}, l.text,
              l.title ? Words{.size = 34, .color = kGold, .outline = 2} : Words{.size = 30, .color = kPale});
        // A caption is followed closely and an entry by a wider gap, so the pairs read as groups.
        // The lines start at y 980, 918, 822, 760, 664, 602 and 506. The step of 62 just clears
        // the 60 unit height of a line, and the last line stays well above the buttons, which end
        // at 260.
        y -= l.title ? 62 : 96;
    }
    Object j = jumps();
    back_key(j, j, &JampSene::TopJump);
    button("Title", {}, {60, 160, 280, 100}, "Title", j, &JampSene::TopJump, kButtonLayer, "button_grey");
    button("Menu", {}, {380, 160, 280, 100}, "Menu", j, &JampSene::MenuJump, kButtonLayer, "button_green");
}

void build_varko_cm() {
    image("Background", {}, {0, 0, 720, 1280}, "promotion_background");
    heading("More games");
    image("Promotion", {}, {110, 470, 500, 560}, "promotion", 1);
    label("PromotionText", {}, {80, 330, 560, 120}, "More games from the sufia team are on the way.",
          {.size = 30, .color = kPale, .outline = 2});
    Object j = jumps();
    // The object from jumps() both holds the key and carries the operation, so Escape and the
    // Title button lead to the same place.
    back_key(j, j, &JampSene::TopJump);
    button("Title", {}, {220, 160, 280, 100}, "Title", j, &JampSene::TopJump, kButtonLayer, "button_grey");
}

// Passes the builders' addresses without calling them, so registering creates no objects. A new
// front scene needs its builder added here under the name that jumps will use for it.
void register_front_scenes(Engine& engine) {
    engine.register_scene("Top", &build_top);
    engine.register_scene("TopMenu", &build_top_menu);
    engine.register_scene("Credit", &build_credit);
    engine.register_scene("VarkoCM", &build_varko_cm);
}

}  // namespace sufia
