// The three item buttons and the board's side of reach and fever: when each button refuses,
// the zombie removal, the fever item, and a reach that ends by its chance time.

#include <gtest/gtest.h>

#include "field/SideSet.h"
#include "tests/support/StageFixture.h"

namespace sufia::boardtest {
namespace {

// Items are used through the buttons' own click, so a refusal is met just as a player's press
// would meet it. Its effects are then read from the stock in the store and from the board.
struct ItemsTest : StageFixture {
    void click(const char* name) { find_object(name).get<UiButton>()->click(); }
    SideSet* pockets() { return b->SideObjct.get<SideSet>(); }
    Object zombie_piece() { return spawn(b->items[8], b->itemPoint); }
};

TEST_F(ItemsTest, TheFeverItemRefuses) {
    struct Case {
        const char* what;
        void (*set)(SufiaData&);
    };
    // Each row spoils a state in which the item would work: three colours in the pool, two items
    // in stock and nothing running. The setters capture nothing, so they fit a plain function
    // pointer; the fever flag is static on CoinMain and needs no board.
    const Case cases[] = {
        {"in the time stage", [](SufiaData& s) { s.timeStage = true; }},
        {"during a fever", [](SufiaData&) { CoinMain::FEVERS = true; }},
        {"in zombie mode", [](SufiaData& s) { s.ZONMI_MODE = true; }},
        {"with a zombie request", [](SufiaData& s) { s.ColorP = true; }},
        {"while a chain runs", [](SufiaData& s) { s.ScriptOnline = true; }},
        {"with two colours", [](SufiaData& s) { s.colorCount = 2; }},
        {"with four colours", [](SufiaData& s) { s.colorSoat[4] = 4, s.colorCount = 4; }},
        {"with five colours", [](SufiaData& s) { s.colorSoat[4] = 4, s.colorSoat[5] = 5, s.colorCount = 5; }},
        {"after time-up", [](SufiaData& s) { s.EndFlag = true; }},
        {"with no item", [](SufiaData&) {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // The setters change different fields, so each case gets a newly loaded stage. Pool and
        // stock are prepared before c.set runs, which lets the setter have the last word.
        loadMedal();
        set_pool({1, 2, 3});
        set_items(0, 0, std::string(c.what) == "with no item" ? 0 : 2);
        const int before = store.get("item3");
        c.set(*b);
        const Rows board = rows();
        click("Item3Button");
        EXPECT_EQ(store.get("item3"), before);
        EXPECT_EQ(rows(), board);
        // In the fever row FEVERS is on already, so the event flag is what shows whether the press
        // started another fever.
        EXPECT_FALSE(CoinMain::FEVER_EVENT);
        // The flag is static rather than part of the board, so it is lowered before the next case.
        CoinMain::FEVERS = false;
    }
}

TEST_F(ItemsTest, TheFeverItemEmptiesTheThirdColourAndStartsTheFever) {
    loadMedal();
    set_pool({1, 2, 3});
    set_items(0, 0, 2);
    board_from_rows({"12312", "23123", "31231", "12312", "23123"});
    click("Item3Button");
    EXPECT_EQ(store.get("item3"), 1);
    EXPECT_EQ(shown(b->itemDsp3), 1);
    // Each 3 becomes a 0 and the other cells stay where they were: 12312 turns into 12012.
    EXPECT_EQ(rows(), (Rows{"12012", "20120", "01201", "12012", "20120"}));
    EXPECT_FALSE(sphere(3).active());
    EXPECT_EQ(b->colorCount, 2);
    EXPECT_EQ(b->colorSoat[3], 0);
    EXPECT_TRUE(CoinMain::FEVERS && CoinMain::REACHS && CoinMain::FEVER_EVENT);
    EXPECT_EQ(b->FeverCount, 0);
    EXPECT_EQ(music(), 4);
    EXPECT_FALSE(b->tukae.active());
    EXPECT_TRUE(b->Gokou.active() && b->FeverPanel.active() && b->FeverMark.active());
    // Asserted first because back() on an empty log would be undefined.
    ASSERT_FALSE(field->EventObj.get<Animator>()->trigger_log().empty());
    EXPECT_EQ(field->EventObj.get<Animator>()->trigger_log().back(), "Starts");
    EXPECT_FALSE(b->ScriptOnline) << "the board takes moves while the holes wait";
    engine.advance(2.0);
    // Two seconds on, the event is still running, and the hole in cell 3 has to stay open until it
    // ends.
    EXPECT_EQ(b->sufiaColor[3], 0);
    // The field's event reports its end: the refill draws from the two colours left.
    ASSERT_TRUE(step_until(5.0, [&] { return !CoinMain::FEVER_EVENT; }));
    EXPECT_GE(log.times_shown("FromAbove3"), 1u) << "the hole is refilled";
    // This runs as soon as the first refill is under way, when other holes may still be empty. A 0
    // passes; a 3 drawn again fails.
    for (int c = 1; c <= board_rules::kCells; ++c) EXPECT_NE(b->sufiaColor[c], 3);
}

TEST_F(ItemsTest, TheSidePocketItem) {
    struct Case {
        const char* what;
        int items, secondsLeft;  // -1: pockets closed
        bool timeUp, accepted;
        int secondsAfter;
    };
    // An accepted press adds 20 s to what is left, with closed pockets counting as 0: 39 + 20 =
    // 59. From 40 s left the item is refused, so a press can't bring the time to 60 s.
    const Case cases[] = {
        {"closed pockets open for 20 s", 1, -1, false, true, 20},
        {"39 s left become 59", 1, 39, false, true, 59},
        {"40 s left refuse", 1, 40, false, false, 40},
        {"no item", 0, -1, false, false, 0},
        {"after time-up", 1, -1, true, false, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        loadMedal();
        set_items(0, c.items, 0);
        // A running time is set up through OpenStarts and asserted, so that the seconds expected
        // afterwards can be put down to the press alone. For -1 the pockets stay closed.
        if (c.secondsLeft >= 0) {
            pockets()->OpenStarts(c.secondsLeft);
            ASSERT_EQ(pockets()->times, c.secondsLeft);
        }
        put(BoardState().time_up(c.timeUp));
        click("Item2Button");
        EXPECT_EQ(store.get("item2"), c.items - (c.accepted ? 1 : 0));
        EXPECT_EQ(pockets()->times, c.secondsAfter);
        // A refusal leaves the pockets as they were: open if they had been opened before the
        // press, otherwise closed.
        EXPECT_EQ(pockets()->Opens, c.accepted || c.secondsLeft >= 0);
    }
}

TEST_F(ItemsTest, TheZombieItemRefuses) {
    struct Case {
        const char* what;
        int items;
        bool piece, timeUp, removing;
    };
    const Case cases[] = {
        {"after time-up", 1, true, true, false},
        {"no item", 0, true, false, false},
        {"no zombie piece on the field", 1, false, false, false},
        {"a removal already plays", 1, true, false, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        loadMedal();
        set_items(c.items, 0, 0);
        if (c.piece) zombie_piece();
        put(BoardState().time_up(c.timeUp));
        // An active ZonbiDels is what tells the button that a removal is playing, so showing it by
        // hand is enough to set up this case.
        if (c.removing) b->ZonbiDels.set_active(true);
        click("Item1Button");
        EXPECT_EQ(store.get("item1"), c.items);
        // A refusal neither starts a removal nor cuts short the one already playing.
        EXPECT_EQ(b->ZonbiDels.active(), c.removing);
    }
}

TEST_F(ItemsTest, TheZombieItemTakesThePiecesOffTheField) {
    loadMedal();
    set_items(3, 0, 0);
    const Object a = zombie_piece();
    const Object z = zombie_piece();
    // Moved away from itemPoint, where the other piece stays, so that the first puff's position
    // tells which piece it came from.
    a.set_position({1, 0.5f, 2});
    const Object other = spawn(b->items[9], b->itemPoint);
    put(BoardState().zombie_request().zombie_mode());
    log.clear();
    click("Item1Button");
    click("Item1Button");  // the removal is playing: the second press does nothing
    EXPECT_EQ(store.get("item1"), 2);
    EXPECT_EQ(shown(b->itemDsp1), 2);
    // An Object handle tests false once its object is destroyed, so the handles kept here show
    // when the pieces go: still there right after the press, gone once ZonbiDels has hidden
    // itself.
    EXPECT_TRUE(a && z) << "the pieces go when the removal animation ends";
    ASSERT_TRUE(step_until(2.0, [&] { return !b->ZonbiDels.active(); }));
    EXPECT_FALSE(a);
    EXPECT_FALSE(z);
    EXPECT_TRUE(other) << "only zombie pieces";
    const auto puffs = log.named("ZombieGone");
    ASSERT_EQ(puffs.size(), 2u);
    EXPECT_EQ(puffs[0].position, (Vec3{1, 0.5f, 2}));
    EXPECT_FALSE(b->ColorP) << "a pending zombie request is dropped";
    EXPECT_TRUE(b->ZONMI_MODE) << "the board's zombie mode stays";
}

TEST_F(ItemsTest, AReachEndingByItsChanceTimePutsTheMusicBack) {
    for (int colours : {3, 4}) {
        SCOPED_TRACE(colours);
        loadMedal();
        set_pool(colours == 3 ? std::vector<int>{1, 2, 3} : std::vector<int>{1, 2, 3, 4});
        field->ReachStart();
        EXPECT_EQ(music(), 3);
        // The reach is left to run out with no clear or item in between; 31 s is the limit for
        // waiting, not the length expected.
        ASSERT_TRUE(step_until(31.0, [&] { return !CoinMain::REACHS; }));
        // The music that returns depends on the size of the pool: number 2 with three colours and
        // number 1 with four, in place of the reach's number 3.
        EXPECT_EQ(music(), colours == 3 ? 2 : 1);
        EXPECT_EQ(b->colorCount, colours) << "the pool is left as it is";
        EXPECT_FALSE(CoinMain::FEVERS);
    }
}

}  // namespace
}  // namespace sufia::boardtest
