#include "app/TextFit.h"

#include <algorithm>

namespace sufia {

namespace {

// Advance widths of the printable ASCII letters (space to '~'), thousandths of an em.
constexpr short kAdvance[95] = {348,  456, 521, 838, 696, 1002, 872, 306,  457, 457, 523, 838, 380, 415,  380, 365,  //
                                696,  696, 696, 696, 696, 696,  696, 696,  696, 696, 400, 400, 838, 838,  838, 580,  //
                                1000, 774, 762, 734, 830, 683,  683, 821,  837, 372, 372, 775, 637, 995,  837, 850,  //
                                733,  850, 770, 720, 682, 812,  774, 1103, 771, 724, 725, 457, 365, 457,  838, 500,  //
                                500,  675, 716, 593, 716, 678,  435, 716,  712, 343, 343, 665, 343, 1042, 712, 687,  //
                                716,  716, 493, 595, 478, 712,  652, 924,  645, 652, 582, 712, 365, 712,  838};
constexpr int kWide = 1000;  // any other letter: no wider than an em (the ellipsis is one)
constexpr std::string_view kEllipsis = "\u2026";

// The length in bytes of the UTF-8 letter starting with byte c (1 for a stray byte).
std::size_t letter_length(unsigned char c) {
    if (c >= 0xF0 && c < 0xF8) return 4;
    if (c >= 0xE0) return c < 0xF0 ? 3 : 1;
    if (c >= 0xC0) return 2;
    return 1;
}

int advance(std::string_view letter) {
    const auto c = static_cast<unsigned char>(letter[0]);
    return letter.size() == 1 && c >= 32 && c < 127 ? kAdvance[c - 32] : kWide;
}

}  // namespace

float line_width(std::string_view text, float size) {
    long em = 0;
    for (std::size_t i = 0; i < text.size();) {
        const std::size_t n = std::min(letter_length(static_cast<unsigned char>(text[i])), text.size() - i);
        em += advance(text.substr(i, n));
        i += n;
    }
    return static_cast<float>(em) / 1000.f * size;
}

FittedLine fit_line(std::string_view text, float width, float size, float least_size) {
    const float natural = line_width(text, size);
    if (natural <= width) return {std::string(text), size};
    // (A hair under the exact ratio, so that rounding cannot tip it over the width.)
    const float smaller = std::max(least_size, 0.995f * size * width / natural);
    if (line_width(text, smaller) <= width) return {std::string(text), smaller};
    // Whole letters while they and the ellipsis still fit.
    const float room = width - line_width(kEllipsis, smaller);
    std::size_t keep = 0;
    for (std::size_t i = 0; i < text.size();) {
        const std::size_t n = std::min(letter_length(static_cast<unsigned char>(text[i])), text.size() - i);
        if (line_width(text.substr(0, i + n), smaller) > room) break;
        i += n;
        keep = i;
    }
    return {std::string(text.substr(0, keep)) + std::string(kEllipsis), smaller};
}

}  // namespace sufia
