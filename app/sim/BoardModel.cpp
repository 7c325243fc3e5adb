/*
 * Works on plain copies of the 25 colours: the moves take a board by value and return the changed
 * one, and line_mask and line_cells then show what lines it holds.
 */
#include "app/sim/BoardModel.h"

#include <utility>

#include "board/BoardRules.h"

namespace sufia::sim {

using namespace board_rules;

CellMask line_mask(const Colors& c) {
    CellMask mark{};
    auto scan = [&](int first, int step) {
        // One row or column of five cells.
        int run = 1;
        for (int k = 1; k <= kSide; ++k) {
            const int cell = first + (k - 1) * step;
            // Colour 0 never extends a run, so empty cells form no line.
            const bool same = k > 1 && c[cell] != 0 && c[cell] == c[cell - step];
            run = same ? run + 1 : 1;
            if (run >= kLineMin)
                for (int j = 0; j < run; ++j) mark[cell - j * step] = true;
        }
    };
    for (int r = 0; r < kSide; ++r) scan(r * kSide + 1, 1);
    for (int col = 1; col <= kSide; ++col) scan(col, kSide);
    return mark;
}

int line_cells(const Colors& c) {
    // Counting the mask counts a cell shared by a row and a column once: two crossing lines of
    // three give 5.
    const CellMask mark = line_mask(c);
    int n = 0;
    for (int i = 1; i <= kCells; ++i) n += mark[i];
    return n;
}

Colors slide_left(Colors c, int row) {
    const int first = kSide * (row - 1) + 1, last = first + kSide - 1;
    const std::int32_t keep = c[first];
    for (int i = first; i < last; ++i) c[i] = c[i + 1];
    c[last] = keep;
    return c;
}

Colors slide_right(Colors c, int row) {
    const int first = kSide * (row - 1) + 1, last = first + kSide - 1;
    const std::int32_t keep = c[last];
    // Goes from the right end down, so each colour is read before it is overwritten.
    for (int i = last; i > first; --i) c[i] = c[i - 1];
    c[first] = keep;
    return c;
}

Colors rotate(Colors c) {
    const std::int32_t keep = c[kRing.front()];
    for (std::size_t k = 0; k + 1 < kRing.size(); ++k) c[kRing[k]] = c[kRing[k + 1]];
    c[kRing.back()] = keep;
    return c;
}

Colors swap(Colors c, int a, int b) {
    std::swap(c[a], c[b]);
    return c;
}

}  // namespace sufia::sim
