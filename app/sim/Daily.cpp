/*
 * Turns a UTC date into the daily stage's seed and checks a claimed daily result against that
 * seed.
 */
#include "app/sim/Daily.h"

#include <cstdio>

namespace sufia::sim {

std::uint64_t daily_seed(std::string_view day) {
    std::uint64_t h = 0xcbf29ce484222325ull;
    for (char c : std::string("sufia daily ") + std::string(day)) {
        // The cast keeps a byte above 127 from being sign-extended into the upper bits of the
        // hash.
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

bool is_day(std::string_view day) {
    if (day.size() != 10 || day[4] != '-' || day[7] != '-') return false;
    for (std::size_t i : {0, 1, 2, 3, 5, 6, 8, 9})
        if (day[i] < '0' || day[i] > '9') return false;
    const int month = (day[5] - '0') * 10 + (day[6] - '0'), date = (day[8] - '0') * 10 + (day[9] - '0');
    return month >= 1 && month <= 12 && date >= 1 && date <= 31;
}

// The form is checked first, because the text comparison with today relies on it. Today itself
// passes. A malformed day is quoted up to 16 characters, which bounds the message.
std::string daily_claim_fault(std::string_view day, std::uint64_t replay_seed, std::string_view today) {
    if (!is_day(day)) return "its day \"" + std::string(day.substr(0, 16)) + "\" is no date";
    // Dates written YYYY-MM-DD order as text does.
    if (day > today) return "its day " + std::string(day) + " has not come (today is " + std::string(today) + ")";
    if (replay_seed != daily_seed(day)) return "its replay does not play the seed of " + std::string(day);
    return "";
}

}  // namespace sufia::sim
