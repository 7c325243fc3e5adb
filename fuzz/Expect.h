#pragma once
// A property every input must keep; a broken one stops the fuzzer with the input saved.

#include <cstdio>
#include <cstdlib>
#include <string_view>

namespace sufia::fuzz {

inline void expect(bool ok, const char* what) {
    if (ok) return;
    std::fprintf(stderr, "property broken: %s\n", what);
    std::abort();
}

// One line of text a terminal shows as it is: no newline and no control character.
inline bool one_printable_line(std::string_view s) {
    for (char c : s) {
        const auto u = static_cast<unsigned char>(c);
        if (u < 0x20 || u == 0x7f) return false;
    }
    return true;
}

}  // namespace sufia::fuzz
