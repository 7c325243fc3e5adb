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
#include <string>
#include <string_view>

#include "platform/Store.h"

namespace sufia {

class ItemOverlay final : public IntStore {
public:
    static constexpr std::array<std::string_view, 3> kKeys{"item1", "item2", "item3"};
    static constexpr std::int32_t kMax = 99;  // a stored count's cap (SaveLoad::itemPlus)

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

    // Adds what is left of the play's counts to the save's and starts again from none.
    void fold_into_save() {
        for (std::size_t i = 0; i < kKeys.size(); ++i) {
            if (counts_[i] == 0) continue;
            const std::int64_t sum = static_cast<std::int64_t>(std::max(save_.get(kKeys[i], 0), 0)) + counts_[i];
            save_.set(kKeys[i], static_cast<std::int32_t>(std::min<std::int64_t>(sum, kMax)));
            counts_[i] = 0;
        }
    }

private:
    std::int32_t* slot(std::string_view key) {
        for (std::size_t i = 0; i < kKeys.size(); ++i)
            if (key == kKeys[i]) return &counts_[i];
        return nullptr;
    }
    IntStore& save_;
    std::array<std::int32_t, 3> counts_{};
};

}  // namespace sufia
