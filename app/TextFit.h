#pragma once
// One line of text fitted to a width, by the widths of the window's font (DejaVu Sans Bold)
// rather than by counting characters: a long name or a huge number keeps to its place on a
// panel instead of wrapping over the rows below or running into its neighbour. The text is
// first set smaller, down to a least size; what still does not fit is cut (at a character,
// never inside one) and ends in an ellipsis.

#include <string>
#include <string_view>

namespace sufia {

struct FittedLine {
    std::string text;
    float size = 0;
};

// The width of `text` at font size `size`, at most: letters outside ASCII count as a full em.
float line_width(std::string_view text, float size);

FittedLine fit_line(std::string_view text, float width, float size, float least_size);

}  // namespace sufia
