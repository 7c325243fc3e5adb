// One clear sequence at a time. Checks and refills asked for from outside a running chain
// (the gold wait, the field's fever event ending) must not start a second sequence over the
// one being cleared.

#include <gtest/gtest.h>

#include "board/MovSufia.h"
#include "tests/support/StageFixture.h"

namespace sufia::boardtest {
namespace {

using RaceTest = StageFixture;

// Every listed cell burst exactly once, and nothing else burst.
void each_burst_once(const Recorder& log, const std::vector<int>& cells) {
    EXPECT_EQ(log.shown("Burst").size(), cells.size());
    for (int c : cells) EXPECT_EQ(log.times_shown("Burst" + std::to_string(c)), 1u) << "cell " << c;
}

TEST_F(RaceTest, TheGoldWaitEndingDuringAPlayersChainDoesNotCheckAgain) {
    loadMedal();
    board_from_rows({"14254", "45215", "22332", "51443", "45153"});
    put(BoardState().gold_request());
    b->sufiaCheck();  // a settle: gold starts, its check is due in 1 s
    ASSERT_EQ(b->Azukari, 1);
    // At once the player slides row 3 right: "22332" becomes "22233", which makes three lines
    // (eight cells) whose clearing runs from 0.5 s to 1.2 s, across the gold wait's end.
    engine.pointer().position = {540, 300};
    b->Idobot1Dowm(3);
    b->Idobot1Up(3);
    engine.advance(1.45);  // just before the sequence hands over
    EXPECT_TRUE(b->ScriptOnline);
    each_burst_once(log, {3, 8, 11, 12, 13, 15, 20, 25});
    ASSERT_TRUE(b->sufiaMoves[1]);
    EXPECT_EQ(b->sufiaMov[1].get<MovSufia>()->score, 8);
    EXPECT_FALSE(b->sufiaMoves[2]) << "one flight";
    settle();
}

TEST_F(RaceTest, TheGoldWaitEndingWhileAChainWaitsForTheFeverEventLeavesItWaiting) {
    loadMedal();
    set_pool({1, 2, 3});
    field->ReachStart();
    board_from_rows({"33213", "12211", "21122", "12211", "21122"});
    b->SfiaChoisBot(3);
    b->SfiaChoisBot(5);  // the exchange makes "33312" at 0.3 s and checks at 0.6 s
    engine.advance(0.2);
    put(BoardState().gold_request());
    b->sufiaCheck();  // a settle before the exchange is written starts gold; its check is due at 1.2 s
    ASSERT_EQ(b->colorSoat[1], 7);
    // 0.6 s: the last three 3s clear; 1.1 s: 3 leaves the pool, two colours under reach start
    // the fever, and the chain waits for the field's event with its holes open.
    ASSERT_TRUE(step_until(1.0, [&] { return CoinMain::FEVERS; }));
    engine.advance(0.3);  // past the gold wait's end
    EXPECT_TRUE(b->ScriptOnline) << "the chain is still waiting";
    EXPECT_TRUE(CoinMain::FEVER_EVENT);
    EXPECT_EQ(rows()[0], "00072");
}

TEST_F(RaceTest, AFeverResetAtTheSameSettleAsAGoldRequestKeepsOneSequence) {
    loadMedal();
    CoinMain::FEVERS = CoinMain::REACHS = true;
    put(BoardState().pool({1, 2}).fever_steps(56).gold_request());
    board_from_rows({"12121", "21212", "12121", "21212", "12121"});
    // The reset's refill paints every cell 1: one sequence of 25 bursts, 2.4 s long, across
    // the gold wait's end at 1 s.
    script_full_refill({"11111", "11111", "11111", "11111", "11111"}, {1, 2, 3, 4, 5});
    b->sufiaCheck();
    EXPECT_FALSE(CoinMain::FEVERS);
    EXPECT_EQ(b->Azukari, 0) << "the reset ends the gold that started at the same settle";
    EXPECT_EQ(b->colorSoat[1], 1);
    engine.advance(2.45);
    std::vector<int> all;
    for (int c = 1; c <= board_rules::kCells; ++c) all.push_back(c);
    each_burst_once(log, all);
    ASSERT_TRUE(b->sufiaMoves[1]);
    EXPECT_EQ(b->sufiaMov[1].get<MovSufia>()->score, 25);
    EXPECT_FALSE(b->sufiaMoves[2]);
}

TEST_F(RaceTest, TheFeverEventEndingDuringAClearingWaitsForItsHandOver) {
    loadMedal();
    set_items(0, 0, 1);
    set_pool({1, 2, 3});
    board_from_rows({"11211", "23322", "32133", "13221", "21312"});
    b->forcedFever();  // the 3s leave, the holes wait for the field's event
    ASSERT_TRUE(CoinMain::FEVER_EVENT);
    ASSERT_FALSE(b->ScriptOnline) << "the board takes moves meanwhile";
    engine.pointer().position = {540, 500};
    b->Idobot1Dowm(1);
    b->Idobot1Up(1);  // "11211" -> "11121": a line of three
    ASSERT_TRUE(step_until(1.0, [&] { return b->clearing; }));
    field->MoveReturn(1);  // the field's event ends after the first burst
    EXPECT_FALSE(CoinMain::FEVER_EVENT);
    EXPECT_EQ(b->sufiaColor[2], 1) << "no refill in the middle of a clearing";
    EXPECT_EQ(b->sufiaColor[6], 2);
    EXPECT_EQ(b->sufiaColor[7], 0) << "a hole of the fever item";
    engine.advance(0.45);  // the last burst and the hand-over's wait
    EXPECT_EQ(b->sufiaColor[7], 0);
    each_burst_once(log, {1, 2, 3});
    engine.advance(0.1);
    for (int c : {1, 7, 23})
        EXPECT_GE(log.times_shown("FromAbove" + std::to_string(c)), 1u) << "the hand-over refills " << c;
}

}  // namespace
}  // namespace sufia::boardtest
