// The rewarded video and the banners on the house-advert backend, with the menu's panels and
// a real in-memory store: which viewings pay, which item they grant, what the panels show,
// and that menu visits and scene loads never double a reward or reach a dead menu.

#include <gtest/gtest.h>

#include <array>

#include "engine/Engine.h"
#include "frontend/AdMobBanner.h"
#include "frontend/CmSts.h"
#include "frontend/MenuMain.h"
#include "runtime/services/HouseAdverts.h"
#include "runtime/store/SqliteStore.h"

namespace sufia {
namespace {

// Runs the rewarded video and the banners against a cut-down menu and two stages that hold nothing
// but a banner manager. A test enters the menu, opens the panel, which asks for a video, and
// presses play; the engine's frames then carry the video through loading and showing to its end.
// The reward is drawn from the play's random numbers, counted in the store and announced on the
// item panel. Tests script the draw before the video ends, since that is when it is taken.
struct VideoTest : ::testing::Test {
    SqliteStore store = SqliteStore::in_memory();
    HouseAdverts ads{HouseAdvertTiming{1'000'000, 3'000'000}};  // ready after 1 s, 3 s long
    Engine engine;
    // Points into the loaded TopMenu scene and is replaced by its builder, so it must not be used
    // between leaving the menu and entering it again.
    MenuMain* menu = nullptr;

    void SetUp() override {
        // Clears requests and rewards first, so that nothing from an earlier test decides a result
        // here.
        CmSts::ResetVideoState();
        engine.set_store(&store);
        engine.set_adverts(&ads);
        engine.add_frame_service(&ads);
        ServiceSettings ids;
        ids.banner_unit_android = "unit-banner";
        ids.video_unit_android = "unit-video";
        engine.set_service_settings(ids);
        engine.register_scene("TopMenu", [this] {
            Object m = create_object("menu");
            menu = &m.add<MenuMain>();
            menu->LoadingUi = create_object("loading");
            menu->infoBd = create_object("help");
            menu->cmPanel = create_object("cmPanel");
            menu->cmPanel.add<CmSts>();
            menu->itemGetPanel = create_object("itemGetPanel");
            menu->itemGetBoad = create_object("itemGetBoad", menu->itemGetPanel);
            menu->itemGetBoad.add<UiImage>();
            // Indexed by item number, with entry 0 for no item, so item 2 shows the texture item2.
            menu->itemImgs = {texture("none"), texture("item1"), texture("item2"), texture("item3")};
        });
        for (const char* stage : {"MedalGame", "Credit"}) {
            engine.register_scene(stage, [] { create_object("AdMobManager").add<AdMobBanner>(); });
        }
    }

    void enter_menu() {
        ASSERT_TRUE(engine.load_now("TopMenu"));
        engine.step_frame();
    }
    // Opens the panel; its video component starts and asks for a video.
    void open_panel() {
        menu->cmPanelOpen();
        engine.step_frame();
    }
    // An item that has not been granted yet has no stored value and reads as 0.
    std::array<int, 3> items() { return {store.get("item1", 0), store.get("item2", 0), store.get("item3", 0)}; }
    std::string item_shown() { return texture_name(menu->itemGetBoad.get<UiImage>()->texture); }
    // Presses play and lets whatever video comes run to its end (or up to 10 s).
    void play_to_end() {
        menu->rewardBasedVideoStart();
        // Waiting for the start is needed: without it the next wait would be satisfied at once,
        // before the video had begun.
        ASSERT_TRUE(engine.step_until(600, [&] { return ads.video_showing(); }));
        ASSERT_TRUE(engine.step_until(600, [&] { return !ads.video_showing(); }));
        engine.step_frame();
    }
};

TEST_F(VideoTest, PlayWithALoadedVideoShowsItAtOnceAndItsEndGrantsOneItem) {
    enter_menu();
    open_panel();
    // Just past the one second a video takes to load.
    engine.advance(1.1);
    EXPECT_TRUE(ads.video_loaded());
    EXPECT_FALSE(ads.video_showing()) << "a video that loads unasked is not shown";

    engine.play_random().script({130});  // item 2
    menu->rewardBasedVideoStart();
    EXPECT_TRUE(ads.video_showing());
    // The video runs 3 s: at 2.9 s nothing is granted yet, and 0.2 s more takes it past its end.
    engine.advance(2.9);
    EXPECT_TRUE(ads.video_showing());
    EXPECT_EQ(items(), (std::array<int, 3>{0, 0, 0}));
    engine.advance(0.2);
    EXPECT_FALSE(ads.video_showing());
    EXPECT_EQ(items(), (std::array<int, 3>{0, 1, 0}));
    EXPECT_FALSE(menu->cmPanel.active_self());
    EXPECT_TRUE(menu->itemGetPanel.active_self());
    EXPECT_EQ(item_shown(), "item2");
    menu->itemGetPanelClose();
    EXPECT_FALSE(menu->itemGetPanel.active_self());
}

TEST_F(VideoTest, TheDrawDecidesTheItem120To25To5) {
    enter_menu();
    open_panel();
    struct Case {
        int r, item;
    };
    // The edges of the three ranges: 1 to 120 gives item 1, 121 to 145 item 2 and 146 to 150 item
    // 3, which makes 120, 25 and 5 chances in 150.
    for (Case c : {Case{1, 1}, Case{120, 1}, Case{121, 2}, Case{145, 2}, Case{146, 3}, Case{150, 3}}) {
        SCOPED_TRACE(c.r);
        // The store keeps its counts through the loop, so each case is measured against the counts
        // just before it.
        const auto before = items();
        // The previous reward hid the panel, so it is opened again.
        menu->cmPanelOpen();
        engine.play_random().script_one(c.r);
        play_to_end();  // after the first, each press finds no video and shows the next on load
        auto expect = before;
        ++expect[static_cast<std::size_t>(c.item - 1)];
        EXPECT_EQ(items(), expect);
        EXPECT_EQ(item_shown(), "item" + std::to_string(c.item));
    }
}

TEST_F(VideoTest, WithoutAVideoPlayAsksForOneThatShowsByItselfEvenWithThePanelHidden) {
    // Without fill the load requests fail, which stands for having no advert to offer.
    ads.set_fill(false);
    enter_menu();
    open_panel();
    menu->rewardBasedVideoStart();
    EXPECT_TRUE(CmSts::ShowOnLoad());
    engine.advance(5);
    EXPECT_FALSE(ads.video_showing()) << "a failed load is silent";
    EXPECT_TRUE(menu->cmPanel.active_self());

    ads.set_fill(true);
    menu->rewardBasedVideoStart();  // the next press asks again
    menu->cmPanelClose();           // and the request stays pending
    // The load takes 1 s from the request: 0.9 s is too early, and 0.2 s more passes it.
    engine.advance(0.9);
    EXPECT_FALSE(ads.video_showing());
    engine.advance(0.2);
    EXPECT_TRUE(ads.video_showing());
    engine.play_random().script({1});
    engine.advance(3.1);
    EXPECT_EQ(items(), (std::array<int, 3>{1, 0, 0}));
    EXPECT_TRUE(menu->itemGetPanel.active_self());
}

TEST_F(VideoTest, AVideoSkippedBeforeItsEndGrantsNothingAndOnlyHidesThePanel) {
    enter_menu();
    open_panel();
    engine.advance(1.1);
    menu->rewardBasedVideoStart();
    engine.advance(1.0);
    // One of three seconds has run; the tolerance is a little more than one frame.
    EXPECT_NEAR(ads.video_seconds_left(), 2.0, 0.02);
    ads.skip_video();
    engine.step_frame();
    EXPECT_FALSE(ads.video_showing());
    EXPECT_EQ(items(), (std::array<int, 3>{0, 0, 0}));
    EXPECT_FALSE(menu->cmPanel.active_self());
    EXPECT_FALSE(menu->itemGetPanel.active_self());
    // A draw taken and thrown away would shift the random numbers that follow, so the count of
    // draws must stay at zero.
    EXPECT_EQ(engine.play_random().draws(), 0u) << "no item is drawn";
}

TEST_F(VideoTest, AtNinetyNineTheCountStaysAndTheItemPanelStillShows) {
    // 99 is the most a count can reach; a draw of 7 picks item 1 and would otherwise make it 100.
    store.set("item1", 99);
    enter_menu();
    open_panel();
    engine.play_random().script({7});
    play_to_end();
    EXPECT_EQ(items(), (std::array<int, 3>{99, 0, 0}));
    EXPECT_TRUE(menu->itemGetPanel.active_self());
    EXPECT_EQ(item_shown(), "item1");
}

TEST_F(VideoTest, AfterManyMenuVisitsOneViewingStillGrantsExactlyOneItem) {
    // Four panels have asked for a video and gone with their scenes. If any of them still answered
    // the adverts, the single viewing below would pay more than once.
    for (int visit = 0; visit < 4; ++visit) {
        enter_menu();
        open_panel();
        menu->MainStages();
        engine.step_frame();
        ASSERT_EQ(engine.scene_name(), "MedalGame");
    }
    enter_menu();
    open_panel();
    engine.play_random().script({100});
    play_to_end();
    EXPECT_EQ(items(), (std::array<int, 3>{1, 0, 0}));
    EXPECT_TRUE(menu->itemGetPanel.active_self()) << "the menu of this visit announces it";
    EXPECT_FALSE(CmSts::RewardPending());
}

TEST_F(VideoTest, APanelShownWithoutTheMenuRecordedStillEarnsItsItem) {
    enter_menu();
    menu->cmPanel.set_active(true);  // shown by the scene, not through cmPanelOpen
    engine.step_frame();
    // No menu is recorded, so the reward has nowhere to be announced; it must still reach the
    // store and hide the panel.
    ASSERT_FALSE(CmSts::stageMenuObj());
    engine.play_random().script({121});
    play_to_end();
    EXPECT_EQ(items(), (std::array<int, 3>{0, 1, 0}));
    EXPECT_FALSE(menu->cmPanel.active_self());
}

TEST_F(VideoTest, ARequestStillPendingWhenTheMenuIsLeftNeverShowsInTheStage) {
    ads.set_fill(false);
    enter_menu();
    open_panel();
    menu->rewardBasedVideoStart();
    menu->MainStages();
    engine.step_frame();
    ads.set_fill(true);
    engine.advance(3);
    // The video did load, so its not showing is due to the request having ended with the menu and
    // not to a lack of adverts.
    EXPECT_TRUE(ads.video_loaded());
    EXPECT_FALSE(ads.video_showing());

    enter_menu();  // a new visit asks afresh and does not show what is already there
    open_panel();
    engine.advance(1.1);
    EXPECT_FALSE(ads.video_showing());
    EXPECT_FALSE(CmSts::ShowOnLoad());
}

TEST_F(VideoTest, BannersStayAcrossLoadsUntilTheStageRemovesItsOwnOrTheMenuClearsThemAll) {
    ASSERT_TRUE(engine.load_now("Credit"));
    engine.step_frame();
    ASSERT_TRUE(engine.load_now("MedalGame"));
    engine.step_frame();
    // One banner from Credit and one from MedalGame.
    EXPECT_EQ(ads.banners(), 2u) << "the credits' banner outlives its scene";
    EXPECT_TRUE(ads.banner_visible());
    ASSERT_EQ(AdMobBanner::BANNER_OBJ_LIST().size(), 2u);

    // The way back from a stage: its own banner goes first.
    Object manager = find_object("AdMobManager");
    AdMobBanner* banner = manager.get<AdMobBanner>();
    // Taken before Destroy, so that the list can be checked afterwards for the right banner having
    // gone.
    const BannerHandle own = banner->bannerView;
    banner->Destroy();
    banner->Destroy();  // nothing left to destroy
    EXPECT_EQ(ads.banners(), 1u);
    ASSERT_EQ(AdMobBanner::BANNER_OBJ_LIST().size(), 1u);
    EXPECT_FALSE(AdMobBanner::BANNER_OBJ_LIST()[0] == own);

    // The banner still up belongs to Credit, two scenes back; entering the menu removes it
    // although no manager of that scene is left.
    enter_menu();
    EXPECT_EQ(ads.banners(), 0u);
    EXPECT_FALSE(ads.banner_visible());
    EXPECT_TRUE(AdMobBanner::BANNER_OBJ_LIST().empty());
}

TEST_F(VideoTest, UnitIdentifiersComeFromTheConfigurationUnlessTheSceneSetsThem) {
    enter_menu();
    open_panel();
    // The scene builder leaves the identifier unset, so the value must have come from the service
    // settings given in SetUp.
    EXPECT_EQ(menu->cmPanel.get<CmSts>()->androidRewardedVideoID, "unit-video");
    ASSERT_TRUE(engine.load_now("MedalGame"));
    engine.step_frame();
    EXPECT_EQ(find_object("AdMobManager").get<AdMobBanner>()->androidAdmobID, "unit-banner");
}

}  // namespace
}  // namespace sufia
