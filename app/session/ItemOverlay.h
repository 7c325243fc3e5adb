#pragma once
// The stored items of a ranked time play: the server hands out a play that starts with no
// stored items, so for that play the game reads and writes its item counts here, over the
// save, instead of in the save. Every other key goes to the save as it is.
//
// The player's real counts are never touched during the play. When it ends, what is left of
// the play's own counts (items won in it, less those used, which can only have come from what
// it won) is added to the real counts, capped as any count is. So a ranked play can neither
// spend the player's items nor cost them any, and what it wins is kept.

#include <algorithm>
#include <array>
#include <cstdint>
#include <map>
#include <string>
#include <string_view>

#include "frontend/FrontRules.h"
#include "platform/Store.h"

namespace sufia {

class ItemOverlay final : public IntStore {
public:
    static constexpr auto kKeys = front_rules::kItemKeys;
    static constexpr std::int32_t kMax = front_rules::kItemMax;  // a stored count's cap (SaveLoad::itemPlus)

    explicit ItemOverlay(IntStore& save) : save_(save) {}

    bool has(std::string_view key) override { return slot(key) ? true : save_.has(key); }
    std::int32_t get(std::string_view key, std::int32_t fallback = 0) override {
        if (std::int32_t* s = slot(key)) return *s;
        return save_.get(key, fallback);
    }
    void set(std::string_view key, std::int32_t value) override {
        if (std::int32_t* s = slot(key)) *s = std::clamp(value, 0, kMax);
        else save_.set(key, value);
    }
    StoreStatus status() const override { return save_.status(); }

    // The play's counts at its start (the ticket's start values; keys it does not name: 0).
    void begin(const std::map<std::string, std::int32_t>& start) {
        for (std::size_t i = 0; i < kKeys.size(); ++i) {
            auto it = start.find(std::string(kKeys[i]));
            counts_[i] = it == start.end() ? 0 : std::clamp(it->second, 0, kMax);
            granted_[i] = counts_[i];
        }
    }

    // Adds what the play won and kept (its counts beyond what it was granted) to the save's
    // and starts again from none.
    void fold_into_save() {
        for (std::size_t i = 0; i < kKeys.size(); ++i) {
            const std::int32_t won = counts_[i] - granted_[i];
            counts_[i] = granted_[i] = 0;
            if (won <= 0) continue;
            const std::int64_t sum = static_cast<std::int64_t>(std::max(save_.get(kKeys[i], 0), 0)) + won;
            save_.set(kKeys[i], static_cast<std::int32_t>(std::min<std::int64_t>(sum, kMax)));
        }
    }

private:
    std::int32_t* slot(std::string_view key) {
        for (std::size_t i = 0; i < kKeys.size(); ++i)
            if (key == kKeys[i]) return &counts_[i];
        return nullptr;
    }
    IntStore& save_;
    std::array<std::int32_t, 3> counts_{}, granted_{};
};

}  // namespace sufia
