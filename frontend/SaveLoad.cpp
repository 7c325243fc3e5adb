/*
 * Values go straight to and from the integer store by key; nothing is cached here. Limits are
 * applied at each end: loading raises a low bank and clamps the pocket seconds, while item counts
 * are bounded as they are stored. CoinLoad and itemsLoad write a default for a missing key, but
 * the owed and pocket loads leave the store alone.
 */
#include "frontend/SaveLoad.h"

#include <algorithm>
#include <string>

#include "frontend/FrontRules.h"
#include "platform/Game.h"

namespace sufia {

namespace {
constexpr const char* kCoins = "Coins";
constexpr const char* kCoinsOwed = "CoinsOwed";
constexpr const char* kPocket = "SidePocket";
// Stored item a's key in the save (front_rules::kItemKeys for items 1..3).
std::string item_key(std::int32_t a) {
    // Items count from 1 and the array from 0; a number outside the array still gets its own key,
    // such as "item4".
    if (a >= 1 && a <= static_cast<std::int32_t>(front_rules::kItemKeys.size()))
        return std::string(front_rules::kItemKeys[static_cast<std::size_t>(a - 1)]);
    return "item" + std::to_string(a);
}
}  // namespace

std::int32_t SaveLoad::CoinLoad() {
    IntStore& s = stored_integers();
    if (s.has(kCoins)) {
        const std::int32_t v = s.get(kCoins);
        if (v >= front_rules::kMedalBankMin) return v;
    }
    s.set(kCoins, front_rules::kMedalBankMin);
    return front_rules::kMedalBankMin;
}

void SaveLoad::CoinSave(std::int32_t a) { stored_integers().set(kCoins, a); }

std::int32_t SaveLoad::OwedLoad() {
    IntStore& s = stored_integers();
    return s.has(kCoinsOwed) ? std::max(s.get(kCoinsOwed), 0) : 0;
}

void SaveLoad::OwedSave(std::int32_t a) { stored_integers().set(kCoinsOwed, a); }

std::int32_t SaveLoad::itemsLoad(std::int32_t a) {
    IntStore& s = stored_integers();
    const std::string key = item_key(a);
    if (s.has(key)) return s.get(key);
    s.set(key, 0);
    return 0;
}

void SaveLoad::itemsUse(std::int32_t a) {
    const std::int32_t n = itemsLoad(a);
    stored_integers().set(item_key(a), std::max(n - 1, 0));
}

void SaveLoad::itemPlus(std::int32_t a, std::int32_t P) {
    const std::int32_t n = itemsLoad(a);
    // In 64 bits: a hand-edited count near the limit must not wrap.
    const std::int64_t sum = static_cast<std::int64_t>(n) + P;
    // 98 held plus 5 gives 103, stored as 99. The cap comes before the narrowing cast, so a large
    // sum cannot wrap.
    stored_integers().set(item_key(a), static_cast<std::int32_t>(std::min<std::int64_t>(sum, front_rules::kItemMax)));
}

std::int32_t SaveLoad::pocketLoad() {
    IntStore& s = stored_integers();
    if (!s.has(kPocket)) return 0;
    return std::clamp(s.get(kPocket), 0, front_rules::kPocketKeptMax);
}

void SaveLoad::pocketSave(std::int32_t seconds) {
    IntStore& s = stored_integers();
    const std::int32_t v = std::clamp(seconds, 0, front_rules::kPocketKeptMax);
    // A missing key reads as 0 here, so saving 0 over it does not create it.
    if (s.get(kPocket, 0) != v) s.set(kPocket, v);  // mostly closed: no write at all
}

}  // namespace sufia
