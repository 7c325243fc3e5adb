// A good player's choices on drawn boards: the zombie colour goes first, a colour that would
// start the fever under reach beats a longer line, a swap is paid only when it earns more than
// its price, and items are spent only when they would work.

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "app/sim/MoveChoice.h"
#include "board/BoardRules.h"

namespace sufia::sim {
namespace {

BoardView board(const std::vector<std::string>& r) {
    BoardView v;
    for (int i = 0; i < 25; ++i) v.colors[i + 1] = r[i / 5][i % 5] - '0';
    v.pool = 5;
    v.bank = 100;
    return v;
}

TEST(BotChoice, MovesFollowTheModes) {
    struct Case {
        const char* name;
        std::vector<std::string> rows;
        void (*mode)(BoardView&);
        Move want;
    };
    const Case cases[] = {
        // Row 3 slid left makes a column of four 1s; row 4 slid right lines up the only three
        // zombies, which ends the zombie mode: that goes first.
        {"zombies before a longer line",
         {"31452", "41526", "52136", "21364", "34251"},
         [](BoardView& v) { v.zombie_mode = true; v.pool = 6; },
         {InputKind::SlideRight, 4, 0}},
        // Under reach with three colours, clearing the last 3s starts the fever.
        {"the last of a colour under reach",
         {"12121", "21212", "32121", "13212", "31212"},
         [](BoardView& v) { v.reach = true; v.pool = 3; },
         {InputKind::SlideLeft, 4, 0}},
        // No free line: a swap for four in a row pays for itself.
        {"a paying swap",
         {"11213", "23145", "34524", "45352", "52435"},
         [](BoardView&) {},
         {InputKind::Tap, 3, 8}},
    };
    for (const Case& c : cases) {
        BoardView v = board(c.rows);
        c.mode(v);
        const auto m = choose(v);
        ASSERT_TRUE(m) << c.name;
        EXPECT_EQ(*m, c.want) << c.name << ": got " << input_name(m->kind) << " " << m->a << " " << m->b;
    }
}

TEST(BotChoice, SwapsAreNeverOfOneColourAndNeverPaidForLittle) {
    BoardView v = board({"11213", "23145", "34524", "45352", "52435"});
    const auto paid = best_swap(v);
    ASSERT_TRUE(paid);
    EXPECT_NE(v.colors[paid->move.a], v.colors[paid->move.b]);
    for (int a = 1; a <= 25; ++a) EXPECT_NE(v.colors[best_partner(v, a)], v.colors[a]) << a;
    v.bank = board_rules::kSwapCost - 1;  // no coins for it
    EXPECT_FALSE(choose(v));
    // Only a plain three could be swapped for: it pays what it costs, so no swap is made.
    BoardView plain = board({"11243", "23415", "34524", "45152", "52431"});
    ASSERT_TRUE(best_swap(plain));
    EXPECT_FALSE(choose(plain));
}

TEST(BotChoice, ItemsAreSpentOnlyWhenTheyWork) {
    struct Case { const char* name; void (*set)(BoardView&); int want; };
    const Case cases[] = {
        {"zombies on the field", [](BoardView& v) { v.items[1] = 1; v.zombies_on_field = true; }, 1},
        {"no zombie piece", [](BoardView& v) { v.items[1] = 1; }, 0},
        {"removal already playing",
         [](BoardView& v) { v.items[1] = 1; v.zombies_on_field = true; v.zombie_removal_playing = true; }, 0},
        {"fever item at three colours", [](BoardView& v) { v.items[3] = 1; v.pool = 3; }, 3},
        {"fever item at four colours", [](BoardView& v) { v.items[3] = 1; v.pool = 4; }, 0},
        {"fever item in the time stage", [](BoardView& v) { v.items[3] = 1; v.pool = 3; v.time_stage = true; }, 0},
        {"fever item in zombie mode", [](BoardView& v) { v.items[3] = 1; v.pool = 3; v.zombie_mode = true; }, 0},
        {"side pockets closed", [](BoardView& v) { v.items[2] = 1; }, 2},
        {"side pockets open", [](BoardView& v) { v.items[2] = 1; v.side_pocket_seconds = 12; }, 0},
        {"after time-up", [](BoardView& v) { v.items[2] = 1; v.time_up = true; }, 0},
        {"none stored", [](BoardView& v) { v.zombies_on_field = true; v.pool = 3; }, 0},
    };
    for (const Case& c : cases) {
        BoardView v = board({"12345", "23451", "34512", "45123", "51234"});
        c.set(v);
        EXPECT_EQ(item_to_use(v), c.want) << c.name;
    }
}

TEST(BotChoice, AStuckBoardIsSetUpForALine) {
    // No single move makes a line here; row 2 slid left, or the ring turned, sets one up.
    BoardView v = board({"35122", "34335", "24244", "13531", "44243"});
    v.bank = 0;  // no swap either
    EXPECT_FALSE(choose(v));
    const auto m = prepare(v);
    ASSERT_TRUE(m);
    BoardView next = v;
    for (const auto& [move, after] : free_moves(v.colors))
        if (move == *m) next.colors = after;
    EXPECT_TRUE(best_free(next)) << input_name(m->kind) << " " << m->a;
}

}  // namespace
}  // namespace sufia::sim
