#pragma once
// What a headless run counts and checks: coins in and out of the field (every coin spawned is
// banked, removed by another volume, or still on the field), moves, clears, events and
// prizes, the game's invariants every frame, and a hash of the whole state at the end.

#include <cstdint>
#include <map>
#include <set>
#include <string>
#include <utility>
#include <vector>

#include "engine/Observer.h"
#include "platform/Math.h"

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
    Vec3 min{-1e9f, -1e9f, -1e9f}, max{1e9f, 1e9f, 1e9f};  // where a coin may be
};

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

    long coins_spawned = 0, coins_banked = 0, coins_removed = 0;
    long clear_sequences = 0, spheres_cleared = 0, reaches = 0, fevers = 0;
    std::map<int, long> prizes;
    std::vector<std::string> violations;  // the first ones, with their time
    long violation_count = 0;  // all of them

private:
    void violate(const std::string& what);
    Engine* engine_ = nullptr;
    SufiaData* board_ = nullptr;
    CoinMain* field_ = nullptr;
    Cabinet cabinet_;
    std::map<std::pair<std::uint32_t, std::uint32_t>, int> burst_cells_;  // burst object -> cell
    std::set<std::pair<std::uint32_t, std::uint32_t>> accounted_;  // coins already counted out
    bool reach_ = false, fever_ = false;
};

}  // namespace sufia::sim
