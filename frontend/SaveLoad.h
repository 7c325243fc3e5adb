#pragma once
// SaveLoad: the only way into saved progress. Six stored integers: "Coins" (the medal stage's
// bank), "CoinsOwed" (the coins the medal field still owed when it was last saved, paid out at
// the next start), "item1".."item3" (stored item counts, 0..99) and "SidePocket" (the seconds
// the side pockets had left when the medal field was last kept). Class-level, no state.

#include <cstdint>

namespace sufia {

class SaveLoad {
public:
    // The bank to start the medal stage with; never below 100 (a lower or missing value is
    // replaced by 100 and written back).
    static std::int32_t CoinLoad();
    static void CoinSave(std::int32_t a);
    // The coins owed to the medal field when it was saved: 0 when none were kept (a save from
    // before they were, or a value below 0). Read without writing anything.
    static std::int32_t OwedLoad();
    static void OwedSave(std::int32_t a);
    // The stored count of item a; a missing key is created with 0.
    static std::int32_t itemsLoad(std::int32_t a);
    static void itemsUse(std::int32_t a);                  // count - 1, not below 0
    static void itemPlus(std::int32_t a, std::int32_t P);  // count + P, not above 99
    // The side pockets' seconds left with the kept field; 0 (closed) when missing, and a
    // value out of 0..kPocketKeptMax (a hand-edited save) reads as that bound.
    static std::int32_t pocketLoad();
    static void pocketSave(std::int32_t seconds);
};

}  // namespace sufia
