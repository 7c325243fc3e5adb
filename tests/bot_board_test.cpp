// The bots' board model must agree with the board's own rules, or a bot chases lines that
// are not there.

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "app/sim/BoardModel.h"

namespace sufia::sim {
namespace {

Colors rows(const std::vector<std::string>& r) {
    Colors c{};
    for (int i = 0; i < 25; ++i) c[i + 1] = r[i / 5][i % 5] - '0';
    return c;
}

TEST(BotBoardModel, LineCellsFollowTheBoardsLineRule) {
    struct Case { const char* name; std::vector<std::string> board; int cells; };
    const Case cases[] = {
        {"row of three", {"11123", "23452", "34523", "45234", "52345"}, 3},
        {"no wrap across rows", {"23411", "14523", "34523", "45234", "52345"}, 0},
        {"column end", {"23451", "34522", "45235", "52345", "23455"}, 3},
        {"gap", {"11213", "23452", "34523", "45234", "52345"}, 0},
        {"L shape", {"11123", "12452", "14523", "45234", "52345"}, 5},
        {"empty cells", {"00023", "23452", "34523", "45234", "52345"}, 0},
        {"full row", {"33333", "12452", "24513", "45234", "52145"}, 5},
    };
    for (const Case& c : cases) EXPECT_EQ(line_cells(rows(c.board)), c.cells) << c.name;
}

TEST(BotBoardModel, MovesMatchTheBoardsMoves) {
    const Colors start = rows({"12345", "12345", "12345", "12345", "12345"});
    EXPECT_EQ(slide_left(start, 2), rows({"12345", "23451", "12345", "12345", "12345"}));
    EXPECT_EQ(slide_right(start, 5), rows({"12345", "12345", "12345", "12345", "51234"}));
    // One clockwise step of the ring around 13: 7->8, 8->9, 9->14, 14->19, 19->18, 18->17,
    // 17->12, 12->7.
    Colors ring{};
    const int cells[8] = {7, 8, 9, 14, 19, 18, 17, 12};
    for (int k = 0; k < 8; ++k) ring[cells[k]] = k + 1;
    Colors turned = rotate(ring);
    for (int k = 0; k < 8; ++k) EXPECT_EQ(turned[cells[(k + 1) % 8]], k + 1) << cells[k];
    EXPECT_EQ(swap(start, 1, 2)[1], 2);
}

}  // namespace
}  // namespace sufia::sim
