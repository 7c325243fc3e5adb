#include "app/sim/Daily.h"

#include <cstdio>

namespace sufia::sim {

std::uint64_t daily_seed(std::string_view day) {
    std::uint64_t h = 0xcbf29ce484222325ull;
    for (char c : std::string("sufia daily ") + std::string(day)) {
        h ^= static_cast<unsigned char>(c);
        h *= 0x100000001b3ull;
    }
    return h;
}

std::string utc_day(std::time_t t) {
    std::tm tm{};
    gmtime_r(&t, &tm);
    char text[40];
    std::snprintf(text, sizeof text, "%04d-%02d-%02d", tm.tm_year + 1900, tm.tm_mon + 1, tm.tm_mday);
    return text;
}

}  // namespace sufia::sim
