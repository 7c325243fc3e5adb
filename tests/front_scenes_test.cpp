// The front-end scenes as the game registers them, played through their buttons: title to
// menu, help pages, a rewarded video to its item, the leaderboard screen, the coin rain that
// clears itself, and back to the title.

#include <gtest/gtest.h>

#include "engine/Engine.h"
#include "frontend/CmSts.h"
#include "frontend/info.h"
#include "runtime/config/Config.h"
#include "runtime/services/HouseAdverts.h"
#include "runtime/services/LocalGameServices.h"
#include "runtime/store/SqliteStore.h"
#include "scenes/Registry.h"

namespace sufia {
namespace {

// Plays the registered front-end scenes in an engine made afresh for each test, pressing buttons
// by object name and reading the outcome from scene objects, the adverts, the services and the
// store. SetUp connects the backends before register_scenes, and a test then loads a scene and
// steps a frame to let it start. A click acts on the button at once, but a scene change needs
// further frames before the new name is read. The engine is declared last and so destroyed first,
// while the store, adverts and services it points to still exist.
struct FrontScenesTest : ::testing::Test {
    SqliteStore store = SqliteStore::in_memory();
    HouseAdverts ads;
    LocalGameServices services{store.database(), "p1", default_service_settings().leaderboard_id};
    Engine engine;

    void SetUp() override {
        CmSts::ResetVideoState();
        engine.set_store(&store);
        engine.set_service_settings(default_service_settings());
        engine.set_adverts(&ads);
        // The adverts are also a frame service, so stepping the engine moves a video from request
        // to end; the waits below depend on it.
        engine.add_frame_service(&ads);
        engine.set_game_services(&services);
        register_scenes(engine);
    }
    // ASSERT returns from this helper alone, so a missing button fails the test but the caller's
    // next lines still run.
    void click(std::string_view name) {
        Object o = find_object(name);
        ASSERT_TRUE(o) << name << " is not on screen";
        ASSERT_NE(o.get<UiButton>(), nullptr) << name;
        o.get<UiButton>()->click();
    }
    std::string page() { return texture_name(find_object("infoBoad").get<UiImage>()->texture); }
    // Counts by name, adding each comparison as 0 or 1.
    std::size_t coins() {
        std::size_t n = 0;
        for (Object o : engine.world().objects()) n += o.name() == "MenuCoin";
        return n;
    }
};

TEST_F(FrontScenesTest, TitleToMenuThroughHelpAVideoAndTheLeaderboardAndBack) {
    ASSERT_TRUE(engine.load_now("Top"));
    engine.step_frame();
    // Nothing has been pressed yet: loading the title and one frame are enough to sign in, pass on
    // the application id and raise the banner.
    EXPECT_TRUE(services.signed_in());
    EXPECT_EQ(ads.application_id(), default_service_settings().ad_application_id);
    EXPECT_TRUE(ads.banner_visible());

    click("Start");
    engine.step_frame();  // the load
    engine.step_frame();  // the menu's start
    ASSERT_EQ(engine.scene_name(), "TopMenu");
    EXPECT_FALSE(ads.banner_visible()) << "the menu clears the title's banner";
    // The same lookup finds infoBd once Help is pressed, so an empty result here means that the
    // panel is not shown.
    for (const char* hidden : {"LoadingUi", "infoBd", "cmPanel", "itemGetPanel"})
        EXPECT_FALSE(find_object(hidden)) << hidden;

    click("Help");
    EXPECT_EQ(page(), "help_page_1");
    const int pages = find_object("infoBd").get<info>()->pageCount;
    // With a single page there would be no second heading to compare with the first.
    ASSERT_GE(pages, 2);
    engine.step_frame();
    const std::string first_heading = find_object("HelpHeading").get<UiText>()->text;
    // Help opens on page 1, so k starts at 2: three pages take two presses and end on help_page_3.
    for (int k = 2; k <= pages; ++k) click("Next");
    EXPECT_EQ(page(), "help_page_" + std::to_string(pages));
    EXPECT_FALSE(find_object("Next"));
    engine.step_frame();
    EXPECT_NE(find_object("HelpHeading").get<UiText>()->text, first_heading) << "the words follow the page";
    click("Close");
    EXPECT_FALSE(find_object("infoBd"));

    click("Video");
    engine.step_frame();
    // The draw is fixed before the play starts; 146 is the lowest number that gives item 3.
    engine.play_random().script({146});
    click("Play");
    // The limit of 600 frames turns a video that does not come into a failure instead of an
    // endless loop.
    ASSERT_TRUE(engine.step_until(600, [&] { return ads.video_showing(); }));
    ASSERT_TRUE(engine.step_until(600, [&] { return !ads.video_showing(); }));
    engine.step_frame();
    EXPECT_EQ(store.get("item3"), 1);
    EXPECT_EQ(texture_name(find_object("itemGetBoad").get<UiImage>()->texture), "item_3");
    click("itemGetClose");
    EXPECT_FALSE(find_object("itemGetPanel"));

    click("Ranking");
    EXPECT_TRUE(services.screen_open());

    // Six seconds is twice a coin's life, so the early coins must be gone by the count.
    engine.advance(6);
    EXPECT_GT(coins(), 0u);
    EXPECT_LE(coins(), 2u * 31u) << "each coin removes itself after 3 s";

    click("Title");
    engine.step_frame();
    EXPECT_EQ(engine.scene_name(), "Top");
}

// A link button whose address is unset would do nothing: the title leaves it out.
TEST_F(FrontScenesTest, TheTitleShowsALinkButtonOnlyForAnAddressThatIsSet) {
    struct Case {
        const char* home;
        const char* ios;
        const char* android;
    };
    // The third case leaves out the first button, so the placing is checked with a gap at the
    // front too.
    for (const Case& c : {Case{"", "", ""}, Case{"https://example.org/", "", ""},
                          Case{"", "https://example.org/ios", "https://example.org/android"},
                          Case{"https://a.example/", "https://b.example/", "https://c.example/"}}) {
        SCOPED_TRACE(std::string(c.home) + " | " + c.ios + " | " + c.android);
        ServiceSettings s = default_service_settings();
        s.home_page_url = c.home;
        s.ios_store_url = c.ios;
        s.android_store_url = c.android;
        // The settings go in before the title is loaded again, so that the scene is built from
        // this case's addresses.
        engine.set_service_settings(s);
        ASSERT_TRUE(engine.load_now("Top"));
        engine.step_frame();
        const std::pair<const char*, const char*> buttons[] = {{"HomePage", c.home},
                                                               {"IosStore", c.ios},
                                                               {"AndroidStore", c.android}};
        // Holds the right edge of the last button found, starting at the screen's left edge. An
        // absent button leaves it alone, so neighbours are compared across the gap.
        float last_right = 0;
        for (const auto& [name, url] : buttons) {
            const Object o = find_object(name);
            EXPECT_EQ(static_cast<bool>(o), *url != '\0') << name;
            if (!o) continue;
            const Rect r = o.get<UiImage>()->rect;
            EXPECT_GE(r.x, last_right) << name << " overlaps the button before it";
            EXPECT_LE(r.x + r.w, 720.f) << name;
            last_right = r.x + r.w;
        }
    }
}

// The help once said only zombie spheres score nothing; in zombie mode every clear pays
// nothing until the last zombie sphere leaves the board (the board's tests play that rule).
TEST_F(FrontScenesTest, TheHelpSaysWhatZombieModeDoesAndHowItEnds) {
    ASSERT_TRUE(engine.load_now("TopMenu"));
    engine.step_frame();
    click("Help");
    std::string all;
    for (int k = 1; k <= find_object("infoBd").get<info>()->pageCount; ++k) {
        // The words follow the page on a frame, so reading HelpBody straight after a click could
        // give the previous page's text.
        engine.step_frame();
        all += find_object("HelpBody").get<UiText>()->text + "\n";
        // The last page has no Next button, and click would fail there.
        if (k < find_object("infoBd").get<info>()->pageCount) click("Next");
    }
    EXPECT_NE(all.find("clears pay nothing"), std::string::npos) << all;
    EXPECT_NE(all.find("Clear every zombie sphere off the board to end it"), std::string::npos) << all;
    EXPECT_EQ(all.find("Zombie spheres score nothing"), std::string::npos) << "the old, wrong rule";
}

TEST_F(FrontScenesTest, CreditsAndPromotionLeadBack) {
    ASSERT_TRUE(engine.load_now("Top"));
    engine.step_frame();
    click("Credits");
    engine.step_frame();
    ASSERT_EQ(engine.scene_name(), "Credit");
    click("Menu");
    engine.step_frame();
    ASSERT_EQ(engine.scene_name(), "TopMenu");
    // Loaded directly, because the test reaches this scene through no button.
    ASSERT_TRUE(engine.load_now("VarkoCM"));
    engine.step_frame();
    click("Title");
    engine.step_frame();
    EXPECT_EQ(engine.scene_name(), "Top");
}

}  // namespace
}  // namespace sufia
