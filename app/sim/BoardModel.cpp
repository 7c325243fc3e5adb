#include "app/sim/BoardModel.h"

#include <utility>

namespace sufia::sim {

CellMask line_mask(const Colors& c) {
    CellMask mark{};
    auto scan = [&](int first, int step) {
        // One row or column of five cells.
        int run = 1;
        for (int k = 1; k <= 5; ++k) {
            const int cell = first + (k - 1) * step;
            const bool same = k > 1 && c[cell] != 0 && c[cell] == c[cell - step];
            run = same ? run + 1 : 1;
            if (run >= 3)
                for (int j = 0; j < run; ++j) mark[cell - j * step] = true;
        }
    };
    for (int r = 0; r < 5; ++r) scan(r * 5 + 1, 1);
    for (int col = 1; col <= 5; ++col) scan(col, 5);
    return mark;
}

int line_cells(const Colors& c) {
    const CellMask mark = line_mask(c);
    int n = 0;
    for (int i = 1; i <= 25; ++i) n += mark[i];
    return n;
}

Colors slide_left(Colors c, int row) {
    const int first = 5 * row - 4;
    const std::int32_t keep = c[first];
    for (int i = first; i < first + 4; ++i) c[i] = c[i + 1];
    c[first + 4] = keep;
    return c;
}

Colors slide_right(Colors c, int row) {
    const int first = 5 * row - 4;
    const std::int32_t keep = c[first + 4];
    for (int i = first + 4; i > first; --i) c[i] = c[i - 1];
    c[first] = keep;
    return c;
}

Colors rotate(Colors c) {
    static constexpr int ring[8] = {12, 17, 18, 19, 14, 9, 8, 7};
    const std::int32_t keep = c[ring[0]];
    for (int k = 0; k < 7; ++k) c[ring[k]] = c[ring[k + 1]];
    c[ring[7]] = keep;
    return c;
}

Colors swap(Colors c, int a, int b) {
    std::swap(c[a], c[b]);
    return c;
}

}  // namespace sufia::sim
