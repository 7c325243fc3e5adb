// The bots' board model must agree with the board component itself, or a bot chases lines
// that are not there: on named boards and on many seeded random ones, the model's lines are
// the cells the board's own check lists and its clear sequence empties, and the model's
// slides and rotation leave what the board's moves leave.

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "app/sim/BoardModel.h"
#include "engine/Random.h"
#include "tests/support/StageFixture.h"

namespace sufia::boardtest {
namespace {

using sim::CellMask;
using sim::Colors;

struct BotBoardModel : StageFixture {
    void SetUp() override {
        StageFixture::SetUp();
        loadMedal();
    }

    // Puts colours on the real board, as the board shows them, with nothing running.
    void put(const Colors& c) {
        engine.world().scheduler().kill(b);
        BoardState().busy(false).clearing(false).moves_locked(false).apply(*b);
        Rows r(5, std::string(5, '0'));
        for (int i = 1; i <= board_rules::kCells; ++i) r[(i - 1) / 5][(i - 1) % 5] = static_cast<char>('0' + c[i]);
        board_from_rows(r);
    }
    Colors board_colours() const {
        Colors c{};
        for (int i = 1; i <= board_rules::kCells; ++i) c[i] = b->sufiaColor[i];
        return c;
    }

    // The board's own check on `c` lists exactly the model's line cells, in ascending order,
    // and its clear sequence empties exactly those cells and leaves every other.
    void expect_same_lines_and_clears(const Colors& c) {
        const CellMask mask = sim::line_mask(c);
        std::vector<int> model;
        for (int i = 1; i <= board_rules::kCells; ++i)
            if (mask[i]) model.push_back(i);
        EXPECT_EQ(sim::line_cells(c), static_cast<int>(model.size()));

        put(c);
        b->sufiaCheck();
        EXPECT_EQ(std::vector<int>(b->Delpara.begin() + 1, b->Delpara.begin() + 1 + b->DelCount), model) << "the lines";
        EXPECT_EQ(b->ScriptOnline, !model.empty());
        if (model.empty()) return;
        // Every listed sphere bursts, 0.1 s apart; the hand-over to the refill waits 0.3 s more.
        ASSERT_TRUE(step_until(3.0, [&] { return b->CountNow == b->DelCount && b->sufiaColor[model.back()] == 0; }));
        ASSERT_TRUE(b->clearing) << "still before the refill";
        Colors after = c;
        for (int i : model) after[i] = 0;
        EXPECT_EQ(board_colours(), after) << "the clears";
    }
};

Colors from_rows(const Rows& r) {
    Colors c{};
    for (int i = 0; i < 25; ++i) c[i + 1] = r[i / 5][i % 5] - '0';
    return c;
}

// A board of colours drawn from a palette of two to eight draws of 0..7 (empty, normal,
// zombie and gold): small palettes give lines of every length and shape, large ones none.
Colors random_board(RandomStream& rng) {
    int palette[8];
    const int size = rng.draw(2, 9);
    for (int k = 0; k < size; ++k) palette[k] = rng.draw(0, 8);
    Colors c{};
    for (int i = 1; i <= board_rules::kCells; ++i) c[i] = palette[rng.draw(0, size)];
    return c;
}

TEST_F(BotBoardModel, NamedBoardsGiveTheBoardsLinesAndClears) {
    struct Case {
        const char* name;
        Rows board;
        int cells;
    };
    const Case cases[] = {
        {"row of three", {"11123", "23452", "34523", "45234", "52345"}, 3},
        {"no wrap across rows", {"23411", "14523", "34523", "45234", "52345"}, 0},
        {"column end", {"23451", "34522", "45235", "52345", "23455"}, 3},
        {"gap", {"11213", "23452", "34523", "45234", "52345"}, 0},
        {"L shape", {"11123", "12452", "14523", "45234", "52345"}, 5},
        {"empty cells", {"00023", "23452", "34523", "45234", "52345"}, 0},
        {"full row", {"33333", "12452", "24513", "45234", "52145"}, 5},
        {"zombie and gold lines", {"66612", "12347", "23417", "34127", "41234"}, 6},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(sim::line_cells(from_rows(c.board)), c.cells);
        expect_same_lines_and_clears(from_rows(c.board));
    }
}

TEST_F(BotBoardModel, RandomBoardsGiveTheBoardsLinesAndClears) {
    RandomStream rng(20261225);
    int with_lines = 0;
    for (int n = 0; n < 1000; ++n) {
        const Colors c = random_board(rng);
        SCOPED_TRACE(::testing::Message() << "board " << n);
        expect_same_lines_and_clears(c);
        with_lines += sim::line_cells(c) > 0;
        if (HasFailure()) break;
    }
    // About four boards in five hold lines with this seed.
    EXPECT_GT(with_lines, 600) << "the boards must hold lines often";
    EXPECT_LT(with_lines, 900) << "and boards without any";
}

TEST_F(BotBoardModel, RandomBoardsMoveAsTheBoardsMoves) {
    RandomStream rng(7);
    for (int n = 0; n < 100; ++n) {
        const Colors c = random_board(rng);
        SCOPED_TRACE(::testing::Message() << "board " << n);
        for (int row = 1; row <= 5; ++row) {
            put(c);
            b->Lido(row);
            EXPECT_EQ(board_colours(), sim::slide_left(c, row)) << "left, row " << row;
            put(c);
            b->Rido(row);
            EXPECT_EQ(board_colours(), sim::slide_right(c, row)) << "right, row " << row;
        }
        put(c);
        b->kaitenSufia();
        EXPECT_EQ(board_colours(), sim::rotate(c)) << "rotation";
        if (HasFailure()) break;
    }
}

}  // namespace
}  // namespace sufia::boardtest
