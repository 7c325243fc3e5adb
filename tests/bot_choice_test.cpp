// A good player's choices on drawn boards: the zombie colour goes first, a colour that would
// start the fever under reach beats a longer line, a swap is paid only when it earns more than
// its price, and items are spent only when they would work.

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "app/sim/MoveChoice.h"
#include "board/BoardRules.h"
#include "app/sim/NewcomerChoice.h"

namespace sufia::sim {
namespace {

BoardView board(const std::vector<std::string>& r) {
    BoardView v;
    for (int i = 0; i < 25; ++i) v.colors[i + 1] = r[i / 5][i % 5] - '0';
    v.pool = 5;
    for (int i = 1; i <= 5; ++i) v.pool_order[static_cast<std::size_t>(i)] = i;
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
         [](BoardView& v) {
             v.zombie_mode = true;
             v.pool = 6;
         },
         {InputKind::SlideRight, 4, 0}},
        // Under reach with three colours, clearing the last 3s starts the fever.
        {"the last of a colour under reach",
         {"12121", "21212", "32121", "13212", "31212"},
         [](BoardView& v) {
             v.reach = true;
             v.pool = 3;
         },
         {InputKind::SlideLeft, 4, 0}},
        // No free line: a swap for four in a row pays for itself.
        {"a paying swap", {"11213", "23145", "34524", "45352", "52435"}, [](BoardView&) {}, {InputKind::Tap, 3, 8}},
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
    for (int a = 1; a <= board_rules::kCells; ++a) EXPECT_NE(v.colors[best_partner(v, a)], v.colors[a]) << a;
    v.bank = board_rules::kSwapCost - 1;  // no coins for it
    EXPECT_FALSE(choose(v));
    // Only a plain three could be swapped for: it pays what it costs, so no swap is made.
    BoardView plain = board({"11243", "23415", "34524", "45152", "52431"});
    ASSERT_TRUE(best_swap(plain));
    EXPECT_FALSE(choose(plain));
}

TEST(BotChoice, ItemsAreSpentOnlyWhenTheyWork) {
    struct Case {
        const char* name;
        void (*set)(BoardView&);
        int want;
    };
    const Case cases[] = {
        {"zombies on the field",
         [](BoardView& v) {
             v.items[1] = 1;
             v.zombies_on_field = true;
         },
         1},
        {"no zombie piece", [](BoardView& v) { v.items[1] = 1; }, 0},
        {"removal already playing",
         [](BoardView& v) {
             v.items[1] = 1;
             v.zombies_on_field = true;
             v.zombie_removal_playing = true;
         },
         0},
        {"fever item at three colours",
         [](BoardView& v) {
             v.items[3] = 1;
             v.pool = 3;
         },
         3},
        {"fever item at four colours",
         [](BoardView& v) {
             v.items[3] = 1;
             v.pool = 4;
         },
         0},
        {"fever item in the time stage",
         [](BoardView& v) {
             v.items[3] = 1;
             v.pool = 3;
             v.time_stage = true;
         },
         0},
        {"fever item in zombie mode",
         [](BoardView& v) {
             v.items[3] = 1;
             v.pool = 3;
             v.zombie_mode = true;
         },
         0},
        {"side pockets closed", [](BoardView& v) { v.items[2] = 1; }, 2},
        {"side pockets open",
         [](BoardView& v) {
             v.items[2] = 1;
             v.side_pocket_seconds = 12;
         },
         0},
        {"after time-up",
         [](BoardView& v) {
             v.items[2] = 1;
             v.time_up = true;
         },
         0},
        {"none stored",
         [](BoardView& v) {
             v.zombies_on_field = true;
             v.pool = 3;
         },
         0},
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

TEST(BotChoice, TheCoachedNewcomerClearsWhatTheCoachNames) {
    struct Case {
        const char* name;
        std::vector<std::string> rows;
        void (*mode)(BoardView&);
        int target;
        Move newcomer, coached;
    };
    const Case cases[] = {
        // Three 5s left: row 1 slid left lines them up in column 1; row 4 slid left makes a
        // longer line of 1s, which is all a newcomer looks for.
        {"the rarest colour",
         {"53113", "42435", "22425", "41231", "32233"},
         [](BoardView&) {},
         5,
         {InputKind::SlideLeft, 4, 0},
         {InputKind::SlideLeft, 1, 0}},
        // Under reach with three colours the last 3s start the fever.
        {"the last of a colour under reach",
         {"12121", "21212", "32121", "13212", "31212"},
         [](BoardView& v) {
             v.reach = true;
             v.pool = 3;
         },
         3,
         {},
         {InputKind::SlideLeft, 4, 0}},
        // The zombies go first in zombie mode, over a longer line of 1s.
        {"zombies",
         {"31452", "41526", "52136", "21364", "34251"},
         [](BoardView& v) {
             v.zombie_mode = true;
             v.pool = 6;
             v.pool_order[6] = 6;
         },
         6,
         {},
         {InputKind::SlideRight, 4, 0}},
        // At three colours without reach the coach keeps the rarest colour few for the chance
        // to come (blue and green 8 against red's 9; blue first in pool order), and in a fever it is quiet: it names
        // no colour.
        {"three colours", {"12312", "31231", "23123", "12312", "31231"}, [](BoardView& v) { v.pool = 3; }, 2, {}, {}},
        {"fever",
         {"12345", "23451", "34512", "45123", "51234"},
         [](BoardView& v) {
             v.fever = true;
             v.reach = true;
         },
         0,
         {},
         {}},
    };
    for (const Case& c : cases) {
        BoardView v = board(c.rows);
        c.mode(v);
        const int target = coach_target(v);
        EXPECT_EQ(target, c.target) << c.name;
        if (c.coached.a == 0 && c.coached.kind == InputKind::Rotate) continue;
        const auto coached = newcomer_choose(v, target);
        ASSERT_TRUE(coached) << c.name;
        EXPECT_EQ(*coached, c.coached) << c.name << ": got " << input_name(coached->kind) << " " << coached->a;
        if (c.newcomer.a == 0) continue;
        const auto plain = newcomer_choose(v, 0);
        ASSERT_TRUE(plain) << c.name;
        EXPECT_EQ(*plain, c.newcomer) << c.name << ": got " << input_name(plain->kind) << " " << plain->a;
    }
}

TEST(BotChoice, ANewcomerSwapsOnlyWhenNoSlideMakesALine) {
    // No free line: a swap makes one, paid when the bank holds its price.
    BoardView v = board({"11213", "23145", "34524", "45352", "52435"});
    const auto m = newcomer_choose(v, 0);
    ASSERT_TRUE(m);
    EXPECT_EQ(m->kind, InputKind::Tap);
    EXPECT_GE(line_cells(swap(v.colors, m->a, m->b)), 3);
    EXPECT_NE(v.colors[newcomer_partner(v, m->a, 0)], v.colors[m->a]);
    v.bank = board_rules::kSwapCost - 1;
    const auto poor = newcomer_choose(v, 0);
    ASSERT_TRUE(poor);
    EXPECT_NE(poor->kind, InputKind::Tap);
    // A free line is there: no swap, however long the swap's line.
    BoardView lined = board({"53113", "42435", "22425", "41231", "32233"});
    const auto free = newcomer_choose(lined, 0);
    ASSERT_TRUE(free);
    EXPECT_NE(free->kind, InputKind::Tap);
}

// The hint line's "swap them into one row": each swap brings one more of the colour into the
// window that needs the fewest, none makes a line on the way, and the last clears them all.
TEST(BotChoice, TheCoachedNewcomerGathersTheLastOfAColourIntoOneRow) {
    struct Case {
        const char* name;
        std::vector<std::string> rows;
        int swaps;  // swaps until all of colour 5 go in one clear; 0: no gathering
    };
    const Case cases[] = {
        {"two in a row, one elsewhere", {"55123", "12341", "23412", "34523", "41234"}, 1},
        {"four, three in one column", {"51234", "23451", "34153", "12341", "41253"}, 1},
        {"four on a diagonal", {"51234", "25341", "34512", "12354", "41231"}, 3},
        {"two make no line", {"51234", "23412", "34123", "12341", "41253"}, 0},
        {"six are too many", {"51234", "25415", "34123", "12351", "45253"}, 0},
    };
    for (const Case& c : cases) {
        Colors colours = board(c.rows).colors;
        int swaps = 0;
        while (const auto m = gather_swap(colours, 5)) {
            ASSERT_EQ(m->kind, InputKind::Tap) << c.name;
            ASSERT_NE(colours[m->a], colours[m->b]) << c.name;
            colours = swap(colours, m->a, m->b);
            ++swaps;
            const CellMask mask = line_mask(colours);
            bool any = false, all = true;
            for (int i = 1; i <= board_rules::kCells; ++i) {
                any |= mask[i];
                if (colours[i] == 5 && !mask[i]) all = false;
            }
            if (any) {
                EXPECT_TRUE(all) << c.name << ": a line on the way, after swap " << swaps;
                break;
            }
            ASSERT_LE(swaps, 5) << c.name;
        }
        EXPECT_EQ(swaps, c.swaps) << c.name;
    }
}

}  // namespace
}  // namespace sufia::sim
