#pragma once
// What a headless run counts and checks: coins in and out of the field (every coin spawned is
// banked, removed by another volume, or still on the field), moves, clears, events and
// prizes, the game's invariants every frame, and a hash of the whole state at the end.

#include <cstdint>
#include <map>
#include <string>
#include <utility>
#include <vector>

#include <nlohmann/json.hpp>

#include "engine/Observer.h"
#include "platform/Math.h"
#include "scenes/FeverHaul.h"

namespace sufia {
class Engine;
class SufiaData;
class CoinMain;
}

namespace sufia::sim {

// A hash of the whole state of a stage: the board, its modes, the bank and every body's place.
std::uint64_t state_hash_of(Engine& engine, const SufiaData& board, const CoinMain& field);
std::string hash_text(std::uint64_t h);  // 16 hex digits

struct Cabinet {
    Vec3 min{-1e9f, -1e9f, -1e9f}, max{1e9f, 1e9f, 1e9f};  // where a coin's centre may be
};

// The cabinet of the stage's pusher field (the stage turns the field half round).
Cabinet stage_cabinet();

class Stats final : public Observer {
public:
    void attach(Engine& engine, SufiaData& board, CoinMain& field, Cabinet cabinet);
    void detach();
    void after_frame();  // edges of the game-wide flags; invariants

    void spawned(Object root) override;
    void activated(Object o) override;
    void triggered(Object volume, Object body) override;

    std::uint64_t state_hash() const;
    int coins_on_field() const;
    // Coins on the field over the frames after the first 30 s (-1 in a shorter run).
    int field_coins_median() const;
    int field_coins_min() const;
    // The counts below that the summary's plain figures leave out: every violation, the coins
    // owed at the end, where coins and owed coins came from, chests and the stored items.
    void write_summary(nlohmann::ordered_json& j) const;

    long coins_spawned = 0, coins_banked = 0, coins_removed = 0;
    long coins_cleared = 0;  // of the removed: swept by the fever's clearing
    long coins_side = 0;     // of the removed: down the side gaps
    // Of the spawned, by where they entered: the start (the pile or a laid field), the payout
    // markers, the spurt markers.
    long coins_from_start = 0, coins_from_payout = 0, coins_from_spurt = 0;
    // Coins owed to the payout, by what owed them: clear sequences' chain scores, the slide
    // prize (its end sets the amount to 100, so a net figure that a cut makes negative) and the
    // gold prize's 50. A frame in which the slide sets the amount counts wholly to the slide.
    long owed_from_chains = 0, owed_from_slides = 0, owed_from_gold = 0;
    long owed_unpaid = 0;              // owed coins the payout lowered the count by without dropping them
    long chests = 0;                   // bonus chests shown
    std::int64_t first_fever_us = -1;  // when the first fever started (-1: none)
    long coins_lost = 0;               // coins that left the cabinet (a subset of the removed once they fall)
    long clear_sequences = 0, spheres_cleared = 0, reaches = 0, fevers = 0;
    std::map<int, long> prizes;
    std::vector<FeverHaul> fever_hauls;   // every fever that ended: coins banked in it and before it
    std::vector<std::string> violations;  // the first 50, with their time
    long violation_count = 0;             // all of them

private:
    void violate(const std::string& what);
    void lose(Object coin, const char* how);
    void book_payout();
    bool marked(const std::vector<Object>& list, Object o) const;
    Engine* engine_ = nullptr;
    SufiaData* board_ = nullptr;
    CoinMain* field_ = nullptr;
    Cabinet cabinet_;
    std::map<std::pair<std::uint32_t, std::uint32_t>, int> burst_cells_;  // burst object -> cell
    // Coins counted out (a volume took them) or lost this frame and not yet gone: pruned as
    // they are destroyed, so the statistics stay flat however long the run.
    std::vector<Object> accounted_, lost_;
    std::vector<long> field_frames_;  // frames after the first 30 s, by coins on the field
    bool reach_ = false, fever_ = false;
    FeverLedger ledger_;
    // The payout's book: what was owed after the last frame, the payout's drops this frame,
    // the gold added this frame and when each slide prize's end sets the amount.
    long owed_before_ = 0;
    int payout_drops_ = 0;
    long gold_now_ = 0;
    std::vector<std::int64_t> slide_ends_;
};

}  // namespace sufia::sim
