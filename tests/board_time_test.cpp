// The stages' start, the time stage's countdown and clock, time-up and its report, and
// leaving a stage for the menu.

#include <gtest/gtest.h>

#include "field/ItemID.h"
#include "frontend/AdMobBanner.h"
#include "board/sufiaColor.h"
#include "frontend/GameCenterManager.h"
#include "runtime/render/Layout.h"
#include "tests/support/StageFixture.h"

namespace sufia::boardtest {
namespace {

using TimeTest = StageFixture;

// Only cells 1 to 3 form a line, so exactly one clear is due and its first burst marks the moment
// of the check.
const Rows kStartLine = {"11145", "34512", "51234", "23451", "45123"};

TEST_F(TimeTest, TheMedalStageClearsAStartLineAtOnce) {
    loadMedal(kStartLine);
    EXPECT_TRUE(b->ScriptOnline);
    EXPECT_EQ(log.shown("Burst").size(), 1u);
    EXPECT_FALSE(b->TimerDspSub.active());
    // Cells 1 to 3 are compared with a plain 1, because the clear that is already running may have
    // emptied their entries in the board's array.
    for (int c = 1; c <= board_rules::kCells; ++c)
        EXPECT_EQ(sphere(c).get<sufiaColor>()->colors, c <= 3 ? 1 : b->sufiaColor[c])
            << "the spheres carry the board's colours, whichever start ran first";
}

TEST_F(TimeTest, TheCountdownHoldsTheBoardForThreeSeconds) {
    loadTime(kStartLine);
    EXPECT_TRUE(b->TimerDspSub.active());
    EXPECT_EQ(shown(b->TimerDsp), 300);
    EXPECT_EQ(b->timeSts, 300);
    EXPECT_EQ(field->CoinScore, 100);
    const char* pictures[] = {"count_3", "count_2", "count_1"};
    for (const char* picture : pictures) {
        SCOPED_TRACE(picture);
        EXPECT_TRUE(b->CounterImg.active());
        EXPECT_EQ(texture_name(b->CounterImg.get<UiImage>()->texture), picture);
        EXPECT_TRUE(b->ScriptOnline);
        EXPECT_TRUE(log.shown("Burst").empty()) << "no check during the countdown";
        // 0.95 s and 0.05 s make one full second per picture, so three rounds end exactly at the
        // end of the countdown.
        engine.advance(0.95);
        EXPECT_FALSE(b->CounterImg.active()) << "each picture hides itself";
        engine.advance(0.05);
    }
    ASSERT_TRUE(step_until(0.05, [&] { return !log.shown("Burst").empty(); }));
    EXPECT_EQ(log.shown("Burst").size(), 1u) << "the start line is cleared now";
    EXPECT_EQ(b->timeSts, 300);
    // 0.98 s and then 0.02 s pin the first tick to one second after the countdown, which shows
    // that the clock did not run during it.
    engine.advance(0.98);
    EXPECT_EQ(b->timeSts, 300);
    engine.advance(0.02);
    EXPECT_EQ(b->timeSts, 299) << "one second after the countdown";
    EXPECT_EQ(shown(b->TimerDsp), 299);
}

TEST_F(TimeTest, TheClockRunsDownToZeroAndTheBankAtThatMomentIsTheScore) {
    loadTime();
    engine.advance(3.0);
    // The limit allows the 300 one-second ticks and one second to spare.
    ASSERT_TRUE(step_until(301.0, [&] { return b->EndFlag; }));
    EXPECT_EQ(b->timeSts, 0);
    EXPECT_EQ(shown(b->TimerDsp), 0);
    // Compared on the very frame that sets EndFlag, before more coins can change the bank.
    EXPECT_EQ(b->TimesScore, field->CoinScore);
    EXPECT_TRUE(b->TimeUpboad.active());
    const int score = b->TimesScore;
    // The extra 40 make a score read again later differ from the one frozen at time-up, in the
    // display as well as in the report.
    field->CoinScore += 40;  // coins that reach the bank after time-up
    engine.advance(5.0);
    EXPECT_EQ(b->timeSts, 0) << "never below 0";
    EXPECT_EQ(b->TimesScore, score);
    EXPECT_TRUE(b->TimeUpset.active());
    EXPECT_EQ(shown(b->timeUpscore), score);
    ASSERT_EQ(services.reports.size(), 1u);
    EXPECT_EQ(services.reports[0].first, GameCenterManager::leaderboardID());
    EXPECT_FALSE(services.reports[0].first.empty());
    EXPECT_EQ(services.reports[0].second, score);
    EXPECT_FALSE(b->TimeUpboad.active());
}

// Once the time stage is over nothing more is won: a stored-item piece that falls after
// time-up stores no item and announces none, and the field's banners (a chance counting on)
// keep to themselves under the result, drawn at no size, while their shows run on as before.
TEST_F(TimeTest, AfterTimeUpNothingMoreIsWonAndTheFieldsBannersStayUnderTheResult) {
    loadTime();
    engine.advance(3.0);
    b->ChancePanel.set_active(true);
    put(BoardState().seconds_left(1));
    ASSERT_TRUE(step_until(2.0, [&] { return b->EndFlag; }));
    engine.advance(2.5);
    ASSERT_TRUE(b->TimeUpset.active());
    const Object chance = b->ChancePanel;
    EXPECT_TRUE(chance.active()) << "its countdown runs on";
    // The panel is hidden by a zero scale and stays active, because its countdown has to run on.
    EXPECT_EQ(UiPlacement::of(chance).scale.x, 0.f) << "but it is not seen";

    // Starting from zero, a single stored item would be noticed in the loop below.
    set_items(0, 0, 0);
    Object piece;
    engine.build([&] {
        piece = create_object("piece");
        piece.set_tag("Takara");
        piece.add<ItemID>().TiemIDs = 7;
    });
    script({130});  // item 2
    // The trigger is dispatched by hand, so the piece need not fall and the test does not depend
    // on physics.
    engine.dispatch_trigger(find_object("FrontVolume"), piece);
    engine.step_frame();
    for (const char* item : {"item1", "item2", "item3"}) EXPECT_EQ(store.get(item), 0) << item;
    const Object won = find_object("ItemGetDsp");
    // Either way of hiding the announcement will do: switched off, or active but drawn at scale 0.
    EXPECT_FALSE(won.active_self() && UiPlacement::of(won).scale.x != 0) << "ITEM GET! over the result";
}

TEST_F(TimeTest, AFeverHoldsTheTimeUpAtZero) {
    loadTime();
    engine.advance(3.0);
    put(BoardState().seconds_left(2));
    CoinMain::FEVERS = true;
    // Far longer than the two seconds left, so the clock has several chances to go below 0 or to
    // end the stage during the fever.
    engine.advance(10.0);
    EXPECT_EQ(b->timeSts, 0);
    EXPECT_EQ(shown(b->TimerDsp), 0);
    EXPECT_FALSE(b->EndFlag);
    // Changed while the clock already stands at 0: a final score of 250 proves that the bank is
    // read at time-up and not when the clock ran out.
    field->CoinScore = 250;
    CoinMain::FEVERS = false;
    // The next one-second tick is at most a second away; the rest is margin.
    ASSERT_TRUE(step_until(1.05, [&] { return b->EndFlag; })) << "the first tick after the fever";
    EXPECT_EQ(b->TimesScore, 250);
}

TEST_F(TimeTest, LeavingTheMedalStageStoresTheBankAndRemovesTheBanner) {
    loadMedal();
    // Checked first, since the banner's removal at the end would prove nothing if it had never
    // been shown.
    ASSERT_TRUE(ads.banner_visible());
    field->CoinScore = 321;
    find_object("ExitButton").get<UiButton>()->click();
    EXPECT_TRUE(b->ExitBotwindow1.active());
    find_object("ExitNo").get<UiButton>()->click();
    EXPECT_FALSE(b->ExitBotwindow1.active());
    find_object("ExitButton").get<UiButton>()->click();
    find_object("ExitYes").get<UiButton>()->click();
    // No frame has run since the click, so the bank must be stored at once and not when the scene
    // changes later.
    EXPECT_EQ(store.get("Coins"), 321);
    EXPECT_EQ(ads.banners(), 0u);
    EXPECT_FALSE(find_object("AdMobManager"));
    EXPECT_TRUE(b->LoadingUi.active());
    ASSERT_TRUE(step_until(1.0, [&] { return engine.scene_name() == "TopMenu"; }));
}

TEST_F(TimeTest, LeavingTheTimeStageStoresNothingAndBeforeTimeUpReportsNothing) {
    store.set("Coins", 555);
    loadTime();
    // Three seconds of countdown and seven of play, far from time-up.
    engine.advance(10.0);
    // Different from the stored 555, so a bank written on leaving would be seen.
    field->CoinScore = 42;
    b->MenuJump();
    ASSERT_TRUE(step_until(1.0, [&] { return engine.scene_name() == "TopMenu"; }));
    // One more second in the menu gives a late store or report time to appear.
    engine.advance(1.0);
    EXPECT_EQ(store.get("Coins"), 555);
    EXPECT_TRUE(services.reports.empty());
}

TEST_F(TimeTest, TimeUpRefusesTheSwapAndTheItemsButNotTheSlides) {
    loadTime();
    engine.advance(3.0);
    put(BoardState().seconds_left(1));
    ASSERT_TRUE(step_until(1.1, [&] { return b->EndFlag; }));
    // One of each item is in stock, so a refusal cannot come from an empty store.
    set_items(1, 1, 1);
    b->SfiaChoisBot(1);
    EXPECT_EQ(b->choisNum1, 0);
    b->forcedSideSet();
    b->ZonbiDelBot();
    EXPECT_EQ(store.get("item2"), 1);
    b->kaitenSufia();
    // The ring has turned, so the board differs from its starting rows even though EndFlag is set.
    EXPECT_NE(rows(), kNoLines);
}

}  // namespace
}  // namespace sufia::boardtest
