#pragma once
// The front end's rule values, each named once: saved progress, the stored items and their
// random draw (shared by the field's prize and the menu's video reward), read from here.

#include <array>
#include <cstdint>
#include <string_view>

namespace sufia::front_rules {

using i32 = std::int32_t;

inline constexpr i32 kMedalBankMin = 100;  // the medal stage never starts with fewer coins
inline constexpr i32 kItemMax = 99;        // a stored item count never goes above this
// The save's keys: the medal stage's bank, and stored items 1..3 (SaveLoad::itemsLoad(n)).
inline constexpr std::string_view kBankKey = "Coins";
inline constexpr std::array<std::string_view, 3> kItemKeys{"item1", "item2", "item3"};
inline constexpr i32 kPocketKeptMax = 600;  // the most side-pocket seconds a kept field brings back

// A random stored item: r = draw(1, kItemDrawEnd); item 1 up to kZombieItemUpTo, item 2 up to
// kPocketItemUpTo, item 3 above (120 : 25 : 5).
inline constexpr i32 kItemDrawEnd = 151;
inline constexpr i32 kZombieItemUpTo = 120;
inline constexpr i32 kPocketItemUpTo = 145;
constexpr i32 stored_item_for(i32 r) { return r <= kZombieItemUpTo ? 1 : r <= kPocketItemUpTo ? 2 : 3; }

}  // namespace sufia::front_rules
