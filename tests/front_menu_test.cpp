// The title, the menu and the jumps between scenes: help pages, the scene graph with its
// loading indicator, the title's start step and outside pages, and the menu's coin rain.

#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "engine/Engine.h"
#include "frontend/JampSene.h"
#include "frontend/MenuCoinSt.h"
#include "frontend/MenuMain.h"
#include "frontend/Top.h"
#include "frontend/info.h"
#include "runtime/services/HouseAdverts.h"
#include "runtime/services/LocalGameServices.h"
#include "runtime/store/SqliteStore.h"

namespace sufia {
namespace {

// --- help pages ------------------------------------------------------------------------------

struct HelpTest : ::testing::Test {
    Engine engine;
    Object board, next, prev, image;
    info* help = nullptr;

    // The board is switched off before the help component is added, so nothing opens until a test
    // activates it. Each test then reads the view straight after set_active(true), without
    // stepping a frame, so the first page has to be laid out during activation itself.
    void make(int pages) {
        engine.build([&] {
            board = create_object("infoBd");
            image = create_object("page", board);
            image.add<UiImage>();
            next = create_object("next", board);
            prev = create_object("prev", board);
            board.set_active(false);
            help = &board.add<info>();
            help->infoBoad = image;
            help->Nextbot = next;
            help->Prevbot = prev;
            help->pageCount = pages;
            // Pages count from 1, so slot 0 is filler and infoImg[k] is page k: make(3) leaves
            // four entries, with the last page at index 3.
            help->infoImg.push_back(texture("unused page 0"));
            for (int k = 1; k <= pages; ++k) help->infoImg.push_back(texture("page" + std::to_string(k)));
        });
    }
    // "page N, next/prev shown" as one string, e.g. "page2 N P".
    std::string view() const {
        return texture_name(image.get<UiImage>()->texture) + (next.active_self() ? " N" : "") +
               (prev.active_self() ? " P" : "");
    }
};

TEST_F(HelpTest, ThreePagesStepForwardAndBackWithOnlyTheButtonsThatLeadSomewhere) {
    make(3);
    board.set_active(true);
    EXPECT_EQ(view(), "page1 N");
    struct Step {
        bool next;
        const char* shows;
    };
    // The rows run on one board, each starting from the page the row before left: 1, 2, 3, 3, 2,
    // 1, 1. The repeated pages are presses past either end; they call the methods directly, so
    // hiding a button is not enough to pass, and the methods must hold the range themselves.
    const Step steps[] = {
        {true, "page2 N P"},  {true, "page3 P"},  {true, "page3 P"},
        {false, "page2 N P"}, {false, "page1 N"}, {false, "page1 N"},
    };
    for (const Step& step : steps) {
        if (step.next) help->Nextbots();
        else help->Prevbots();
        EXPECT_EQ(view(), step.shows);
    }
}

TEST_F(HelpTest, OnePageKeepsNextShownButPressingItDoesNothing) {
    make(1);
    board.set_active(true);
    // Unlike the last page of three, a lone page leaves its next button showing.
    EXPECT_EQ(view(), "page1 N");
    help->Nextbots();
    // The picture alone could hide a wrong count. With one page infoImg ends at index 1, so a
    // Count of 2 would point past it.
    EXPECT_EQ(help->Count, 1);
    EXPECT_EQ(view(), "page1 N");
}

TEST_F(HelpTest, ReopeningAfterClosingOnTheLastPageStartsAgainAtPage1) {
    make(3);
    board.set_active(true);
    help->Nextbots();
    help->Nextbots();
    // The board closes on page 3 of 3, so a page number carried over to the next opening would
    // show as "page3 P" below.
    help->closed();
    EXPECT_FALSE(board.active_self());
    board.set_active(true);
    EXPECT_EQ(view(), "page1 N");
}

// --- the scene graph ---------------------------------------------------------------------------

// Every scene of the game as a small fixture: a loading indicator and the scene's jump
// component (MenuMain on the menu, JampSene elsewhere), rebuilt at each load.
struct SceneGraphTest : ::testing::Test {
    Engine engine;
    // Both handles are assigned again by each scene's builder, so read them after a load; a copy
    // taken earlier refers to the scene before.
    Object loading, jumper;

    void SetUp() override {
        for (const char* name : {"Top", "TopMenu", "MedalGame", "TimeGame", "Credit", "VarkoCM"}) {
            // The builder runs long after this loop has ended, so it captures its own copy of the
            // name.
            const std::string scene = name;
            engine.register_scene(scene, [this, scene] {
                loading = create_object("LoadingUi");
                jumper = create_object("jumps");
                if (scene == "TopMenu") {
                    Object panel = create_object("hidden");
                    MenuMain& m = jumper.add<MenuMain>();
                    m.LoadingUi = loading;
                    // One object stands in for three panels, so showing any of them shows all
                    // three. That serves checks that everything is hidden, but a test telling the
                    // panels apart would need separate objects.
                    m.infoBd = m.cmPanel = m.itemGetPanel = panel;
                } else {
                    jumper.add<JampSene>().LoadingUi = loading;
                }
            });
        }
    }
};

TEST_F(SceneGraphTest, EveryJumpShowsTheLoadingIndicatorThenLoadsItsSceneAtTheEndOfTheFrame) {
    using Jump = std::function<void(Object)>;
    // The component is looked up only when the jump is made, on the object passed in then. That
    // lets the table below be built before any scene is loaded.
    auto jamp = [](void (JampSene::*op)()) { return Jump([op](Object o) { (o.get<JampSene>()->*op)(); }); };
    auto menu = [](void (MenuMain::*op)()) { return Jump([op](Object o) { (o.get<MenuMain>()->*op)(); }); };
    struct Case {
        const char* from;
        Jump jump;
        const char* to;
    };
    const Case cases[] = {
        {"Top", jamp(&JampSene::MenuJump), "TopMenu"},
        {"Top", jamp(&JampSene::CreditJump), "Credit"},
        {"Top", jamp(&JampSene::VarkoCmJump), "VarkoCM"},
        {"Credit", jamp(&JampSene::TopJump), "Top"},
        {"Credit", jamp(&JampSene::MenuJump), "TopMenu"},
        {"VarkoCM", jamp(&JampSene::TopJump), "Top"},
        {"TopMenu", menu(&MenuMain::MainStages), "MedalGame"},
        {"TopMenu", menu(&MenuMain::TimeStages), "TimeGame"},
        {"TopMenu", menu(&MenuMain::TopJump), "Top"},
        {"TopMenu", [](Object o) { o.get<MenuMain>()->LoadNextScene("Credit"); }, "Credit"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.from) + " -> " + c.to);
        ASSERT_TRUE(engine.load_now(c.from));
        engine.step_frame();
        EXPECT_FALSE(loading.active_self()) << "hidden when the scene starts";
        c.jump(jumper);
        // This has to be checked before the next step: that step loads the target scene, whose
        // builder points the handle at a new indicator.
        EXPECT_TRUE(loading.active_self());
        EXPECT_EQ(engine.scene_name(), c.from) << "the load waits for the end of the frame";
        engine.step_frame();
        EXPECT_EQ(engine.scene_name(), c.to);
    }
}

TEST_F(SceneGraphTest, MenuStartsWithItsFourPanelsHiddenAtEveryEntry) {
    auto menu_panels = [&] {
        MenuMain* m = jumper.get<MenuMain>();
        return std::vector<bool>{m->LoadingUi.active_self(), m->infoBd.active_self(), m->cmPanel.active_self(),
                                 m->itemGetPanel.active_self()};
    };
    // The first visit ends with the help panel showing, so the second proves that entering again
    // hides it.
    for (int visit = 0; visit < 2; ++visit) {
        ASSERT_TRUE(engine.load_now("TopMenu"));
        engine.step_frame();
        EXPECT_EQ(menu_panels(), std::vector<bool>(4, false));
        jumper.get<MenuMain>()->Helps();
        EXPECT_TRUE(jumper.get<MenuMain>()->infoBd.active_self());
    }
}

// --- the title scene ---------------------------------------------------------------------------

class RecordingOpener final : public UrlOpener {
public:
    std::vector<std::string> opened;
    bool open(std::string_view url) override {
        // The view is copied into a string, as the caller's text need not outlive the call.
        opened.emplace_back(url);
        return true;
    }
};

struct TitleTest : ::testing::Test {
    // Order matters here: the services take the store's database, so the store comes first. The
    // engine is declared after everything it is given pointers to, and so is destroyed before
    // them.
    SqliteStore store = SqliteStore::in_memory();
    HouseAdverts ads;
    LocalGameServices services{store.database(), "tester", "board"};
    RecordingOpener opener;
    Engine engine;
    Top* top = nullptr;

    void SetUp() override {
        ServiceSettings ids;
        ids.ad_application_id = "app-7";
        ids.home_page_url = "https://maker.test/";
        ids.android_store_url = "https://store.test/android";
        // Settings and services are handed over before the scene is loaded, so they are in place
        // when the title's first step uses them. No address is set for itunesJump, which the
        // outside pages test relies on.
        engine.set_service_settings(ids);
        engine.set_adverts(&ads);
        engine.set_game_services(&services);
        engine.set_url_opener(&opener);
        engine.register_scene("Top", [this] { top = &create_object("title").add<Top>(); });
        engine.load_now("Top");
    }
};

TEST_F(TitleTest, EachVisitSetsUpTheAdvertsWithTheConfiguredIdAndSignsIn) {
    // Loading alone must not sign in; that happens in the first step.
    EXPECT_FALSE(services.signed_in());
    engine.step_frame();
    EXPECT_EQ(ads.application_id(), "app-7");
    EXPECT_TRUE(services.signed_in());
    EXPECT_EQ(services.player(), "tester");
}

TEST_F(TitleTest, OutsidePagesOpenTheConfiguredAddressesAndAnUnsetOneDoesNothing) {
    engine.step_frame();
    top->PalinorHpJump();
    top->itunesJump();  // not configured
    top->googlePlayJump();
    // Three jumps leave two entries: the unset one must not reach the opener even with an empty
    // address.
    EXPECT_EQ(opener.opened, (std::vector<std::string>{"https://maker.test/", "https://store.test/android"}));
    EXPECT_EQ(engine.scene_name(), "Top");
}

// --- coin rain ---------------------------------------------------------------------------------

TEST(CoinRainTest, TwoCoinsEveryTenthOfASecondAtTheTwoMarkers) {
    Engine engine;
    Object a, b;
    engine.build([&] {
        Object coin = create_template("coin");
        a = create_object("Bornpoint");
        a.set_position({-1, 5, 0});
        b = create_object("Bornpoint2");
        b.set_position({1, 5, 0});
        MenuCoinSt& rain = create_object("rain").add<MenuCoinSt>();
        rain.Bornpoint = a;
        rain.Bornpoint2 = b;
        rain.CoinPrefab = coin;
    });
    // The counts rely on the template not being listed among the world's objects and on its copies
    // keeping the name "coin". They are running totals.
    auto coins = [&] {
        std::vector<Object> out;
        for (Object o : engine.world().objects())
            if (o.name() == "coin") out.push_back(o);
        return out;
    };
    engine.step_frame();  // start: the first two at once
    ASSERT_EQ(coins().size(), 2u);
    EXPECT_FLOAT_EQ(coins()[0].position().x, -1);
    EXPECT_FLOAT_EQ(coins()[1].position().x, 1);
    engine.advance(0.08);  // t = 0.0967 s: the next run is due at 0.1167 s
    EXPECT_EQ(coins().size(), 2u);
    engine.advance(0.95);  // t = 1.05 s: ten more runs
    // Runs fall at 0.0167 s, then every 0.1 s from 0.1167 to 1.0167 s; the next is due at 1.1167
    // s. That makes eleven runs of two coins, 22.
    EXPECT_EQ(coins().size(), 22u);
}

}  // namespace
}  // namespace sufia
