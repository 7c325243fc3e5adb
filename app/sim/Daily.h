#pragma once
// The daily time stage: one seed a day for every player. The day is the UTC date written
// YYYY-MM-DD; its seed is the 64-bit FNV-1a hash of the text "sufia daily " followed by that
// date (so 2026-12-24 is the hash of "sufia daily 2026-12-24"). The host reads the date; the
// game only ever sees the seed.

#include <cstdint>
#include <ctime>
#include <string>
#include <string_view>

namespace sufia::sim {

std::uint64_t daily_seed(std::string_view day);
// The UTC date of a moment, as YYYY-MM-DD.
std::string utc_day(std::time_t t);
// Whether the text is a date written YYYY-MM-DD.
bool is_day(std::string_view day);
// What a daily result claims, checked: its day is a date that has come (today: the UTC date
// now) and its replay plays that day's seed. "" when it holds, else why not.
std::string daily_claim_fault(std::string_view day, std::uint64_t replay_seed, std::string_view today);

}  // namespace sufia::sim
