// Finding lines, and the clear sequence's score: points per sphere by mode, the cap, the
// score carried while every flight is in the air, the closing sounds and the prize drops.

#include <gtest/gtest.h>

#include "board/MovSufia.h"
#include "tests/support/StageFixture.h"

namespace sufia::boardtest {
namespace {

using CheckTest = StageFixture;

// Delpara is filled from index 1 and holds DelCount cell numbers, so the copy skips entry 0; with
// a DelCount of 3 it returns entries 1 to 3.
std::vector<int> clear_list(const SufiaData& b) { return {b.Delpara.begin() + 1, b.Delpara.begin() + 1 + b.DelCount}; }

TEST_F(CheckTest, LinesInRowsAndColumns) {
    loadMedal();
    struct Case {
        const char* what;
        Rows board;
        std::vector<int> cleared;
    };
    // Cells are numbered from 1 along the rows: row r and column c, both counted from 0, give 5r +
    // c + 1, so the foot of the L at row 2, column 0 is cell 11. The expected list ascends by cell
    // rather than going line by line, and a cell shared by two lines appears once.
    const Case cases[] = {
        {"three in a row", {"11100", "00000", "00000", "00000", "00000"}, {1, 2, 3}},
        {"a whole row once", {"00000", "22222", "00000", "00000", "00000"}, {6, 7, 8, 9, 10}},
        {"four down a column", {"00000", "03000", "03000", "03000", "03000"}, {7, 12, 17, 22}},
        {"an L, its corner once", {"44400", "40000", "40000", "00000", "00000"}, {1, 2, 3, 6, 11}},
        {"a T", {"00500", "00500", "05550", "00000", "00000"}, {3, 8, 12, 13, 14}},
        {"two lines interleave by cell", {"10000", "10222", "10000", "00000", "00000"}, {1, 6, 8, 9, 10, 11}},
        {"no wrap from row end to the next row", {"00011", "10000", "00000", "00000", "00000"}, {}},
        {"the bottom of the last column", {"00000", "00000", "00001", "00001", "00001"}, {15, 20, 25}},
        {"a gap breaks a line", {"11010", "00000", "00000", "00000", "00000"}, {}},
        {"empty cells never match", {"00000", "00000", "00000", "00000", "00000"}, {}},
        {"two of a kind", {"12000", "12000", "00000", "00000", "00000"}, {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // The case before had its sequence killed before it could finish, so the busy and clearing
        // states are lowered by hand; a leftover ScriptOnline would also fail the cases that clear
        // nothing.
        put(BoardState().busy(false).clearing(false));
        board_from_rows(c.board);
        b->sufiaCheck();
        EXPECT_EQ(clear_list(*b), c.cleared);
        EXPECT_EQ(b->ScriptOnline, !c.cleared.empty());
        // Cells start at 1, so entry 0 belongs to none of them and the search must leave it at 0.
        EXPECT_EQ(b->sufiaColor[0], 0);
        engine.world().scheduler().kill(b);  // stop the sequence this case started
    }
}

TEST_F(CheckTest, PointsPerSphereByMode) {
    loadMedal();
    struct Case {
        bool fever, zombie;
        int colour, points;
    };
    // Outside fever and zombie mode a plain sphere gives 1, colour 6 gives 0 and gold, colour 7,
    // gives 2. Zombie mode takes this down to 0, even for gold. A fever makes it 1 whatever the
    // colour and outranks zombie mode, as the last row with both of them on shows.
    const Case cases[] = {
        {false, false, 1, 1}, {false, false, 5, 1}, {false, false, 6, 0}, {false, false, 7, 2}, {false, true, 1, 0},
        {false, true, 7, 0},  {true, false, 6, 1},  {true, false, 7, 1},  {true, true, 3, 1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(::testing::Message() << "fever " << c.fever << " zombie " << c.zombie << " colour " << c.colour);
        CoinMain::FEVERS = c.fever;
        // The gold and zombie notes outlast a call, so they are lowered for each case. The score
        // starts at 10 rather than 0 to show that points are added to it: gold makes it 12.
        put(BoardState().zombie_mode(c.zombie).chain_score(10).gold_cleared(false).zombie_cleared(false));
        b->scoreUp1(0, c.colour);
        EXPECT_EQ(b->rensaScore, 10 + c.points);
        EXPECT_EQ(b->GoodColor, c.colour == 7) << "a gold sphere is noted in every mode";
        EXPECT_EQ(b->batColor, c.colour == 6);
    }
    // FEVERS is static and the last row left it on. In a fever gold is worth 1, and 9998 + 1 would
    // reach 9999 without testing the cap; outside it gold is worth 2, so the sum of 10000 has to
    // be cut.
    CoinMain::FEVERS = false;
    put(BoardState().zombie_mode(false).chain_score(9998));
    b->scoreUp1(0, 7);
    EXPECT_EQ(b->rensaScore, 9999);
    b->scoreUp1(0, 1);
    EXPECT_EQ(b->rensaScore, 9999);
}

// Two sequences of three points each are followed. The first finds the four slots taken, so it
// launches nothing and draws for no prize: its refill takes the first three scripted values. The
// second launches with 3 + 3 = 6 points, enough for a prize draw, which takes the 2; the last
// three values fill cells 1 to 3 and give 45445.
TEST_F(CheckTest, WithEveryFlightInTheAirTheScoreIsCarriedToTheNextSequence) {
    loadMedal();
    put(BoardState().all_flights_in_air());
    board_from_rows({"11145", "34512", "51234", "23451", "45123"});
    // Refill of cells 1..3 makes a fresh line of three 3s; the second flight's prize draw
    // (none), and its refill ends the chain.
    script({3, 3, 3, 2, 4, 5, 4});
    b->sufiaCheck();
    ASSERT_TRUE(step_until(0.3, [&] { return b->CountNow == 3; }));
    engine.step_frame();
    EXPECT_EQ(b->rensaScore, 3) << "no flight: the points wait";
    EXPECT_TRUE(log.shown("Firework").empty());
    EXPECT_TRUE(log.shown("Flight").empty());
    b->ReturnSufia(2);  // slot 2 lands meanwhile
    // A second Burst1 means that cell 1 is clearing again, and its one point joins the three still
    // held: 3 + 1 = 4.
    ASSERT_TRUE(step_until(0.5, [&] { return log.times_shown("Burst1") == 2; })) << "the refill makes a line";
    EXPECT_EQ(b->rensaScore, 4);
    ASSERT_TRUE(step_until(1.0, [&] { return b->sufiaMoves[2]; }));
    EXPECT_EQ(b->sufiaMov[2].get<MovSufia>()->score, 6) << "both sequences in one flight";
    EXPECT_EQ(b->rensaScore, 0);
    ASSERT_TRUE(step_until(1.0, [&] { return !b->ScriptOnline; }));
    EXPECT_EQ(rows()[0], "45445");
}

TEST_F(CheckTest, ClosingSoundOfASequence) {
    loadMedal();
    struct Case {
        const char* what;
        const char* row;
        bool goldBefore;
        const char* closing;  // nullptr: none
    };
    const Case cases[] = {
        {"normal spheres", "11145", false, nullptr},
        {"gold spheres", "77745", false, "good_se2"},
        {"gold cleared earlier in the stage", "11145", true, "good_se2"},
        {"zombie beats gold", "66645", true, "bat_se2"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        put(BoardState().busy(false).clearing(false).gold_cleared(c.goldBefore));
        board_from_rows({c.row, "34512", "51234", "23451", "45123"});
        engine.clear_sound_log();
        b->sufiaCheck();
        // The bursts come 0.1 s apart, at about 0, 0.1 and 0.2 s, so 0.25 s takes in three of
        // them.
        engine.advance(0.25);  // all three bursts and the hand-over's wait begun
        // Both clips are counted, so a wrong closing sound fails as well as a missing one. The
        // pointer is tested first because a std::string can't be built from nullptr.
        for (const char* clip : {"good_se2", "bat_se2"})
            EXPECT_EQ(heard(clip), c.closing && std::string(clip) == c.closing ? 1u : 0u) << clip;
        EXPECT_EQ(heard(c.row[0] == '7' ? "good_se1" : c.row[0] == '6' ? "bat_se1" : "se0"), 3u);
        engine.world().scheduler().kill(b);
    }
}

TEST_F(CheckTest, PrizeDrops) {
    loadMedal();
    struct Case {
        const char* what;
        std::vector<int> draws;
        bool fever, reach, zombie;
        const char* prize;  // nullptr: nothing spawned
    };
    // The draws walk down a chain of choices, and the first 1 that is met decides the branch. For
    // {2, 2, 2, 1, 1} the first three draws pass over the group of three, the empty result and
    // Prize2; the fourth enters the Prize7 branch and the fifth grants it. The last three rows
    // hold only four values because the zombie piece's own draw is skipped there.
    const Case cases[] = {
        {"half the time one of three", {1, 1}, false, false, false, "Prize4"},
        {"", {1, 2}, false, false, false, "Prize3"},
        {"", {1, 3}, false, false, false, "Prize10"},
        {"one in 249 nothing", {2, 1}, false, false, false, nullptr},
        {"one in five", {2, 2, 1}, false, false, false, "Prize2"},
        {"a third, then a third of that", {2, 2, 2, 1, 1}, false, false, false, "Prize7"},
        {"", {2, 2, 2, 1, 2}, false, false, false, nullptr},
        {"the zombie request piece", {2, 2, 2, 2, 1}, false, false, false, "Prize8"},
        {"", {2, 2, 2, 2, 2}, false, false, false, nullptr},
        {"no zombie piece in fever", {2, 2, 2, 2}, true, false, false, nullptr},
        {"nor under reach", {2, 2, 2, 2}, false, true, false, nullptr},
        {"nor in zombie mode", {2, 2, 2, 2}, false, false, true, nullptr},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(::testing::Message() << c.what << " " << ::testing::PrintToString(c.draws));
        CoinMain::FEVERS = c.fever;
        CoinMain::REACHS = c.reach;
        put(BoardState().zombie_mode(c.zombie));
        for (int d : c.draws) engine.play_random().script_one(d);
        log.clear();
        b->itemBorm();
        // A value left over would mean that the choice ended sooner than the row says, and the
        // next case would then start with it.
        EXPECT_EQ(engine.play_random().scripted_left(), 0u);
        const auto drops = log.spawns;
        if (!c.prize) {
            EXPECT_TRUE(drops.empty());
            continue;
        }
        ASSERT_EQ(drops.size(), 1u);
        EXPECT_EQ(drops[0].name, c.prize);
        EXPECT_EQ(drops[0].position, b->itemPoint.position());
    }
}

TEST_F(CheckTest, APrizeIsDrawnOnlyForFourPointsOrMore) {
    loadMedal();
    struct Case {
        int score;
        bool fever;
        std::vector<int> draws;  // the leap's draw, then the prize's
        bool dropped;
    };
    // At 3 points nothing is drawn. From 4 up the leap's own draw has to be 1 before a prize is
    // chosen: in {1, 1, 2} the first 1 opens the way, and 1, 2 then pick the prize as in the table
    // of PrizeDrops.
    const Case cases[] = {
        {3, false, {}, false},       {4, false, {2}, false},
        {4, false, {1, 1, 1}, true}, {4, true, {6}, false},  // one in six during fever
        {9, true, {1, 1, 2}, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(::testing::Message() << "score " << c.score << " fever " << c.fever);
        CoinMain::FEVERS = c.fever;
        // Each call takes one of the four slots, and no frame runs here to bring a flight down.
        // Without the reset the fifth call would find no free slot and keep its 9 points, where
        // rensaScore is expected to be 0.
        put(BoardState().flights_in_air({}));
        for (int d : c.draws) engine.play_random().script_one(d);
        log.clear();
        put(BoardState().chain_score(c.score));
        b->jampRady(13, 2);
        EXPECT_EQ(engine.play_random().scripted_left(), 0u);
        EXPECT_EQ(log.spawns.size(), c.dropped ? 1u : 0u);
        EXPECT_EQ(b->rensaScore, 0);
    }
}

}  // namespace
}  // namespace sufia::boardtest
