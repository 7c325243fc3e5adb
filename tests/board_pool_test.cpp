// Refill by gravity and the colour pool: which colour leaves and when, the three-colour
// notice, the step into fever, the zombie and gold requests at a settle, the end of a fever.

#include <gtest/gtest.h>

#include "board/MovSufia.h"
#include "tests/support/StageFixture.h"

namespace sufia::boardtest {
namespace {

using PoolTest = StageFixture;

// colorSoat is counted from 1: element 0 is skipped and only the first colorCount entries after it
// belong to the pool. With colorCount 4 this returns elements 1 to 4, and whatever lies behind
// them is ignored.
std::vector<int> pool(const SufiaData& b) { return {b.colorSoat.begin() + 1, b.colorSoat.begin() + 1 + b.colorCount}; }

// Cells are numbered by rows from the top left, five to a row, so column 1 is cells 1, 6, 11, 16
// and 21. The old 1 and 3 drop three places to 16 and 21 in the same order, and the three holes
// left on top are filled from the lowest up.
TEST_F(PoolTest, GravityKeepsTheOrderAndTheFirstDrawnLandsLowest) {
    loadMedal();
    // Column 1 holds 1, 3 above a line of three 2s.
    board_from_rows({"12345", "34512", "21234", "23451", "25123"});
    // The draws are used in this order: 5 goes to cell 11, 3 to cell 6 and 1 to cell 1. Filling
    // from the top down would give 5, 3, 1 down the column instead of the expected 1, 3, 5.
    script_colours({5, 3, 1});
    b->sufiaCheck();
    settle();
    engine.advance(0.3);  // the arrivals end
    EXPECT_EQ(rows(), (Rows{"12345", "34512", "51234", "13451", "35123"}));
    // The textures are checked apart from the numbers, because a sphere that only fell has to be
    // drawn in its new cell as well: cell 21 now shows the 3 that stood in cell 6.
    EXPECT_EQ(sphere_texture(21), "sphere_3");
    EXPECT_EQ(sphere_texture(1), "sphere_1");
    // The whole column arrives from above, both the two spheres that fell and the three new ones.
    // Column 2 had no hole, so cell 2 must show no arrival.
    for (int cell : {1, 6, 11, 16, 21}) {
        EXPECT_TRUE(sphere(cell).active()) << cell;
        EXPECT_GE(log.times_shown("FromAbove" + std::to_string(cell)), 1u) << "arrives from above " << cell;
    }
    EXPECT_EQ(log.times_shown("FromAbove2"), 0u);
    // Other 2s are still on the board after the line goes, so no colour has vanished and the sound
    // of a leaving colour must not be heard.
    EXPECT_EQ(heard("clear_se"), 0u);
}

// Two colours vanish in one step, yet the pool gives up one of them per sequence. The 5 therefore
// stays drawable although no 5 is left on the board, and the pool ends with four entries, not
// three.
TEST_F(PoolTest, OnlyTheFirstVanishedColourInPoolOrderLeaves) {
    loadMedal();
    // All 4s and all 5s are in the two lines: 4 leaves now, 5 stays for a later sequence.
    board_from_rows({"44415", "12325", "31215", "12312", "23123"});
    script({2});                 // the flight's prize draw: nothing
    // Columns are filled from left to right, each from its lowest hole. Positions 1, 2, 1 fill
    // cells 1 to 3. Column 5 then takes 3, 3, 2 in cells 15, 10, 5, which makes the top row 1 2 1,
    // the untouched 1, then 2.
    script({1, 2, 1, 3, 3, 2});  // refill positions in the pool 1, 2, 3, 5
    b->sufiaCheck();
    settle();
    EXPECT_EQ(pool(*b), (std::vector<int>{1, 2, 3, 5}));
    EXPECT_EQ(heard("clear_se"), 1u);
    EXPECT_EQ(engine.play_random().scripted_left(), 0u) << "the refill drew from four positions";
    EXPECT_EQ(rows()[0], "12112");
    EXPECT_FALSE(b->TreeColors.active());
}

TEST_F(PoolTest, ThreeColours) {
    struct Case {
        const char* what;
        std::vector<int> before;
        bool reach;
        Rows board;
        std::vector<int> after;
        bool notice;
        int music;
    };
    // In both boards the colour of the top line occurs nowhere else, so clearing that line is what
    // makes it vanish. Whether it then leaves the pool depends on the pool's size and on reach,
    // which is what the cases vary.
    const Rows fourColours = {"44412", "12312", "23123", "31231", "12312"};
    const Rows threeColours = {"33312", "12121", "21212", "12121", "21212"};
    const Case cases[] = {
        {"four to three: the notice and music 2", {1, 2, 3, 4}, false, fourColours, {1, 2, 3}, true, 2},
        {"three outside reach: no colour leaves", {1, 2, 3}, false, threeColours, {1, 2, 3}, false, 1},
        {"under reach four to three: no notice", {1, 2, 3, 4}, true, fourColours, {1, 2, 3}, false, 3},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        loadMedal();
        set_pool(c.before);
        if (c.reach) field->ReachStart();
        board_from_rows(c.board);
        // The refill draws from the pool as it stands once the colour has left, so the colours are
        // scripted against c.after. They fill cells 1 to 3 with 3, 1, 2 in front of the remaining
        // 1 2, and no new line follows.
        script_colours({3, 1, 2}, c.after);
        b->sufiaCheck();
        ASSERT_TRUE(step_until(2.0, [&] { return !b->ScriptOnline; }));
        EXPECT_EQ(pool(*b), c.after);
        EXPECT_EQ(b->TreeColors.active(), c.notice);
        EXPECT_EQ(music(), c.music);
        EXPECT_EQ(rows()[0], "31212");
    }
}

// Under reach a pool of three may still lose a colour, unlike the same pool outside reach.
// Clearing the only 3s leaves two colours, which starts the fever at once, while the refill of
// that same sequence is held back until the field's event is over.
TEST_F(PoolTest, UnderReachTheStepToTwoColoursStartsTheFeverAndTheBoardWaitsForTheEvent) {
    loadMedal();
    set_pool({1, 2, 3});
    field->ReachStart();
    board_from_rows({"33312", "12121", "21212", "12121", "21212"});
    script_colours({1, 2, 1}, {1, 2});
    b->sufiaCheck();
    ASSERT_TRUE(step_until(1.0, [&] { return CoinMain::FEVERS; }));
    EXPECT_EQ(pool(*b), (std::vector<int>{1, 2}));
    EXPECT_TRUE(CoinMain::FEVER_EVENT);
    EXPECT_EQ(music(), 4);
    EXPECT_TRUE(b->FeverPanel.active());
    EXPECT_FALSE(b->ChancePanel.active());
    // A 0 in rows() is a hole. The wait is long enough for an ordinary refill to have happened, so
    // holes that are still open show that the event, not a delay, is holding the chain.
    engine.advance(2.0);
    EXPECT_EQ(rows()[0], "00012") << "the holes wait for the field's event";
    EXPECT_TRUE(b->ScriptOnline);
    ASSERT_TRUE(step_until(5.0, [&] { return !CoinMain::FEVER_EVENT; })) << "the event reports its end";
    // No time passes between the event's end and these checks: the refill of 1, 2, 1 and the
    // release of ScriptOnline belong to the same step, since the new top row makes no further
    // line.
    EXPECT_EQ(rows()[0], "12112");
    EXPECT_FALSE(b->ScriptOnline);
    EXPECT_TRUE(CoinMain::REACHS) << "reach stays on until the fever ends";
}

// With no line on the board, sufiaCheck goes straight to the settle, where waiting requests are
// handled. The cases fix the order: time-up stops everything, a zombie mode without its colour
// ends, a zombie colour in the pool holds both requests, and gold goes before the zombies.
TEST_F(PoolTest, RequestsAtASettle) {
    struct Case {
        const char* what;
        std::vector<int> before;
        // The cases below fill these fields by position. Neighbouring bools swapped by mistake
        // would still compile and would test another situation, so keep this order when adding a
        // case.
        bool zombieMode, gold, zombieRequest, goldRequest, timeUp;
        std::vector<int> after;
        bool zombieModeAfter, zombieWaits, goldWaits;
        int azukari;
    };
    // A request that is handled is used up even when it changes no colour: gold asked for while
    // gold runs leaves goldWaits false, and zombies asked for with a full pool of five start the
    // mode without adding 6. A flag stays set only where the request has to wait.
    const Case cases[] = {
        {"gold takes pool element 1", {1, 2, 3, 4, 5}, false, false, false, true, false, {7, 2, 3, 4, 5}, false, false, false, 1},
        {"gold while gold runs does nothing",
         {7, 2, 3, 4, 5},
         false,
         true,
         false,
         true,
         false,
         {7, 2, 3, 4, 5},
         false,
         false,
         false,
         1},
        {"gold first, the zombie request waits",
         {1, 2, 3, 4, 5},
         false,
         false,
         true,
         true,
         false,
         {7, 2, 3, 4, 5},
         false,
         true,
         false,
         1},
        {"zombie with five colours: no colour, but zombie mode",
         {1, 2, 3, 4, 5},
         false,
         false,
         true,
         false,
         false,
         {1, 2, 3, 4, 5},
         true,
         false,
         false,
         0},
        {"requests wait while the zombie colour is in the pool",
         {1, 2, 3, 4, 6},
         true,
         false,
         true,
         true,
         false,
         {1, 2, 3, 4, 6},
         true,
         true,
         true,
         0},
        {"zombie mode ends once its colour is gone",
         {1, 2, 3, 4, 5},
         true,
         false,
         false,
         true,
         false,
         {7, 2, 3, 4, 5},
         false,
         false,
         false,
         1},
        {"after time-up nothing is acted on", {1, 2, 3, 4, 5}, false, false, true, true, true, {1, 2, 3, 4, 5}, false, true, true, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        loadMedal();
        put(BoardState()
                .pool(c.before)
                .zombie_mode(c.zombieMode)
                .gold_runs(c.gold ? 1 : 0)
                .zombie_request(c.zombieRequest)
                .gold_request(c.goldRequest)
                .time_up(c.timeUp));
        // A board of the pool's colours with no line (1 stands for pool element 1).
        Rows board = kNoLines;
        // Digit n becomes the pool's n-th colour: with {1, 2, 3, 4, 6} each 5 turns into 6, and
        // with {7, 2, 3, 4, 5} each 1 into 7. The pool needs five entries here, or the index runs
        // past its end. Distinct colours stay distinct, so no line can appear.
        for (auto& row : board)
            for (char& ch : row) ch = static_cast<char>('0' + c.before[static_cast<std::size_t>(ch - '1')]);
        board_from_rows(board);
        engine.clear_sound_log();
        // The clock is not advanced afterwards: the pool, the flags and the repainted spheres must
        // be right as soon as the check returns.
        b->sufiaCheck();
        EXPECT_EQ(pool(*b), c.after);
        EXPECT_EQ(b->ZONMI_MODE, c.zombieModeAfter);
        EXPECT_EQ(b->ColorP, c.zombieWaits);
        EXPECT_EQ(b->GOLDpoint, c.goldWaits);
        EXPECT_EQ(b->Azukari, c.azukari);
        // A 7 in front of the pool is not enough to tell, because in the case where gold already
        // runs it was there before. That case must stay silent.
        const bool goldStarted = !c.gold && c.after[0] == 7;
        EXPECT_EQ(heard("good_se2"), goldStarted ? 1u : 0u);
        if (goldStarted) {
            EXPECT_EQ(rows()[0], "72345") << "every sphere of that colour turns gold";
            EXPECT_EQ(sphere_texture(1), "sphere_7");
        }
        EXPECT_FALSE(b->ScriptOnline);
    }
}

// The zombie colour 6 is added at the end of a pool with fewer than five colours, and all 25 cells
// are drawn anew. With gold running, the 7 first becomes 1 again, so {7, 2, 3, 4} ends as {1, 2,
// 3, 4, 6}.
TEST_F(PoolTest, TheZombieColourJoinsThePoolAndTheBoardIsRedrawn) {
    struct Case {
        const char* what;
        std::vector<int> before;
        bool goldRuns;
        Rows board;
        std::vector<int> after;
        Rows redrawn;
    };
    const Rows fourAndZombie = {"12346", "34612", "61234", "23461", "46123"};
    const Case cases[] = {
        {"four colours", {1, 2, 3, 4}, false, {"12341", "34123", "41234", "23412", "12341"}, {1, 2, 3, 4, 6}, fourAndZombie},
        {"three colours outside reach",
         {1, 2, 3},
         false,
         {"12312", "23123", "31231", "12312", "23123"},
         {1, 2, 3, 6},
         {"12361", "36123", "61236", "23612", "12361"}},
        {"gold is turned back first",
         {7, 2, 3, 4},
         true,
         {"72347", "34723", "47234", "23472", "72347"},
         {1, 2, 3, 4, 6},
         fourAndZombie},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        loadMedal();
        put(BoardState().pool(c.before).gold_runs(c.goldRuns ? 1 : 0).zombie_request());
        // Three colours outside reach go with the notice, so the case starts with it lit. The
        // later check can then show that it stays although the pool has grown to four.
        if (c.before.size() == 3) b->TreeColors.set_active(true);
        board_from_rows(c.board);
        // The redraw happens after 6 has joined, so it is scripted against c.after, where 6 is at
        // position 4 in the three-colour case and at position 5 in the others.
        script_full_refill(c.redrawn, c.after);
        b->sufiaCheck();
        EXPECT_EQ(pool(*b), c.after);
        EXPECT_TRUE(b->ZONMI_MODE);
        EXPECT_FALSE(b->ColorP);
        EXPECT_EQ(b->Azukari, 0);
        EXPECT_EQ(rows(), c.redrawn);
        EXPECT_EQ(music(), 1) << "four or five colours now";
        for (Object on : {b->ZonbiMG, b->ZonbisMark, b->Zonbis}) EXPECT_TRUE(on.active());
        EXPECT_EQ(b->TreeColors.active(), c.before.size() == 3) << "the notice stays";
        EXPECT_EQ(engine.play_random().scripted_left(), 0u);
    }
}

TEST_F(PoolTest, ZombieModeEndsWhenTheLastZombieSphereGoes) {
    loadMedal();
    put(BoardState().pool({1, 2, 3, 4, 6}).zombie_mode());
    // The badges are lit here by hand, so the checks that they are off cannot pass merely because
    // they were never on.
    for (Object on : {b->ZonbiMG, b->ZonbisMark, b->Zonbis}) on.set_active(true);
    // The only 6s are in the line; 5 is absent too but is not in the pool.
    board_from_rows({"66612", "12341", "34123", "41234", "23412"});
    // With the 6 gone from the pool, the refill can only bring 1 to 4. The new top row 1 2 3 1 2
    // makes no line, so the settle comes right after it.
    script_colours({1, 2, 3}, {1, 2, 3, 4});
    b->sufiaCheck();
    settle();
    EXPECT_EQ(pool(*b), (std::vector<int>{1, 2, 3, 4}));
    EXPECT_FALSE(b->ZONMI_MODE);
    EXPECT_FALSE(b->ZonbiMG.active());
    EXPECT_FALSE(b->ZonbisMark.active());
    EXPECT_FALSE(b->Zonbis.active()) << "the zombie badge outlives its mode";
    EXPECT_EQ(b->sufiaMov[1].get<MovSufia>()->score, 0) << "zombie mode scores nothing";
    EXPECT_FALSE(b->batColor) << "cleared at the settle";
}

// Zombie mode also ends at a settle that finds no zombie colour in the pool (a request the
// pool had no room for), and with the pool reset at a fever's end: its badges go each time.
TEST_F(PoolTest, EveryOtherEndOfZombieModeHidesItsBadgesToo) {
    // The two ends take different paths: the fever one resets the pool and redraws the board,
    // while the other finds a pool without 6 at a plain settle and draws nothing, so only the
    // first needs a scripted refill.
    for (bool fever : {false, true}) {
        SCOPED_TRACE(fever ? "fever reset" : "settle without the zombie colour");
        loadMedal();
        put(BoardState().zombie_mode());
        for (Object on : {b->ZonbiMG, b->ZonbisMark, b->Zonbis}) on.set_active(true);
        if (fever) {
            CoinMain::FEVERS = CoinMain::REACHS = true;
            put(BoardState().pool({1, 2}).fever_steps(56));
            board_from_rows({"12121", "21212", "12121", "21212", "12121"});
            script_full_refill(kNoLines, {1, 2, 3, 4, 5});
        } else {
            set_pool({1, 2, 3, 4, 5});
            board_from_rows(kNoLines);
        }
        b->sufiaCheck();
        EXPECT_FALSE(b->ZONMI_MODE);
        for (Object off : {b->ZonbiMG, b->ZonbisMark, b->Zonbis}) EXPECT_FALSE(off.active()) << off.name();
    }
}

// In zombie mode 6 is the colour that can leave. The last 4s are cleared here, yet 4 keeps its
// place and can be drawn again, and both the mode and the pool of five go on.
TEST_F(PoolTest, WhileZombieModeRunsOtherVanishedColoursStay) {
    loadMedal();
    put(BoardState().pool({1, 2, 3, 4, 6}).zombie_mode());
    // No 4 anywhere after the line; 6 is still on the board.
    board_from_rows({"44412", "12361", "36123", "61236", "23612"});
    script_colours({1, 2, 3});
    b->sufiaCheck();
    settle();
    EXPECT_EQ(pool(*b), (std::vector<int>{1, 2, 3, 4, 6}));
    EXPECT_TRUE(b->ZONMI_MODE);
    EXPECT_EQ(heard("clear_se"), 0u);
}

// Here gold ends by being cleared, not by being turned back: the 7 is taken out, the entries
// behind it move up, and the 1 it replaced does not return. Four colours remain, with 2 now as
// element 1.
TEST_F(PoolTest, GoldLeavesWhenItsLastSphereGoesAndItsColourDoesNotComeBack) {
    loadMedal();
    put(BoardState().pool({7, 2, 3, 4, 5}).gold_runs(1));
    board_from_rows({"77723", "23452", "45234", "34525", "52343"});
    script_colours({2, 3, 4}, {2, 3, 4, 5});
    b->sufiaCheck();
    settle();
    EXPECT_EQ(pool(*b), (std::vector<int>{2, 3, 4, 5}));
    EXPECT_EQ(b->Azukari, 0);
    // Three gold spheres at two points each.
    EXPECT_EQ(b->sufiaMov[1].get<MovSufia>()->score, 6) << "gold scores double";
    EXPECT_TRUE(b->GoodColor) << "kept for the rest of the stage";
}

// The two counts sit on either side of the limit. The board has no line, so each check is a
// settle: at 55 it changes nothing, not even the count, and at 56 it resets pool, board, flags and
// panels together.
TEST_F(PoolTest, TheFeverEndsAtASettleAfter56CountedStepsNot55) {
    for (int count : {55, 56}) {
        SCOPED_TRACE(count);
        loadMedal();
        CoinMain::FEVERS = CoinMain::REACHS = true;
        set_pool({1, 2});
        for (Object on : {b->Gokou, b->FeverPanel, b->FeverMark}) on.set_active(true);
        b->tukae.set_active(false);
        put(BoardState().fever_steps(count));
        board_from_rows({"12121", "21212", "12121", "21212", "12121"});
        // Only the reset draws colours. At 55 the board must stay as it is, so nothing is scripted
        // for it.
        if (count == 56) script_full_refill(kNoLines, {1, 2, 3, 4, 5});
        b->sufiaCheck();
        const bool ends = count == 56;
        EXPECT_EQ(CoinMain::FEVERS, !ends);
        EXPECT_EQ(CoinMain::REACHS, !ends);
        EXPECT_EQ(b->FeverCount, ends ? 0 : 55);
        EXPECT_EQ(pool(*b), ends ? (std::vector<int>{1, 2, 3, 4, 5}) : (std::vector<int>{1, 2}));
        EXPECT_EQ(rows(), ends ? kNoLines : (Rows{"12121", "21212", "12121", "21212", "12121"}));
        EXPECT_EQ(b->tukae.active(), ends);
        EXPECT_EQ(b->Gokou.active(), !ends);
        EXPECT_EQ(b->FeverPanel.active(), !ends) << "the FEVER! panel stays after the fever";
        EXPECT_EQ(b->FeverMark.active(), !ends);
        if (ends) {
            EXPECT_EQ(music(), 1);
        }
    }
}

// The first line is found by the check itself and leaves the count at 10. The refill 1, 1, 1 then
// makes a second line, the chained step that raises it to 11, and the refill 2, 1, 2 ends the
// chain.
TEST_F(PoolTest, DuringFeverEachChainedStepCountsButThePlayersOwnDoesNot) {
    loadMedal();
    CoinMain::FEVERS = CoinMain::REACHS = true;
    put(BoardState().pool({1, 2}).fever_steps(10));
    board_from_rows({"11121", "21212", "12121", "21212", "12121"});
    // The refill makes a second line (1 1 1), whose refill ends the chain.
    script_colours({1, 1, 1, 2, 1, 2});
    b->sufiaCheck();
    EXPECT_EQ(b->FeverCount, 10);
    settle();
    EXPECT_EQ(b->FeverCount, 11);
    EXPECT_EQ(rows()[0], "21221");
}

}  // namespace
}  // namespace sufia::boardtest
