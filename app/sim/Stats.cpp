#include "app/sim/Stats.h"

#include <cmath>
#include <cstdio>

#include "board/SufiaData.h"
#include "engine/Engine.h"
#include "field/CoinDel2.h"
#include "field/CoinMain.h"
#include "field/CrearCoin.h"
#include "field/DelCoin.h"
#include "field/ItemID.h"

namespace sufia::sim {

namespace {
std::pair<std::uint32_t, std::uint32_t> key(Object o) { return {o.index(), o.generation()}; }

struct Fnv {
    std::uint64_t h = 1469598103934665603ull;
    void add(std::int64_t v) {
        for (int i = 0; i < 8; ++i) {
            h ^= static_cast<std::uint8_t>(v >> (8 * i));
            h *= 1099511628211ull;
        }
    }
};
// Positions on a fixed grid, so that the hash does not hang on the last bits of a float.
std::int64_t grid(float v) { return std::llround(static_cast<double>(v) * 1000.0); }
}  // namespace

void Stats::attach(Engine& engine, SufiaData& board, CoinMain& field, Cabinet cabinet) {
    engine_ = &engine;
    board_ = &board;
    field_ = &field;
    cabinet_ = cabinet;
    for (int cell = 1; cell <= 25 && cell < static_cast<int>(board.sufiaBoom.size()); ++cell)
        burst_cells_[key(board.sufiaBoom[cell])] = cell;
    // The starting pile counts as spawned: every coin on the field has come from somewhere.
    coins_spawned += coins_on_field();
    reach_ = CoinMain::REACHS;
    fever_ = CoinMain::FEVERS;
    engine.world().set_observer(this);
}

void Stats::detach() {
    if (engine_) engine_->world().set_observer(nullptr);
}

void Stats::spawned(Object root) {
    if (root.tag() == "COIN") ++coins_spawned;
}

void Stats::activated(Object o) {
    if (burst_cells_.count(key(o)) == 0) return;
    ++spheres_cleared;
    // The first burst of a sequence is shown while the clear list is at its first cell.
    if (board_->CountNow == 1) ++clear_sequences;
}

void Stats::triggered(Object volume, Object body) {
    const bool coin = body.tag() == "COIN";
    const bool piece = body.tag() == "Takara" || body.tag() == "Zonbi";
    if (!coin && !piece) return;
    if (accounted_.count(key(body))) return;
    if (auto* d = volume.get<DelCoin>()) {
        if (coin && d->DelMode) {
            (d->win && d->MainObjcts ? coins_banked : coins_removed) += 1;
            accounted_.insert(key(body));
        }
        if (piece && d->win)
            if (auto* id = body.get<ItemID>()) ++prizes[id->TiemIDs];
    } else if (coin && (volume.get<CoinDel2>() || volume.get<CrearCoin>())) {
        ++coins_removed;
        accounted_.insert(key(body));
    }
}

void Stats::violate(const std::string& what) {
    ++violation_count;
    if (violations.size() < 50) {
        char t[32];
        std::snprintf(t, sizeof t, "t=%.3fs: ", static_cast<double>(engine_->now_us()) / 1e6);
        violations.push_back(t + what);
    }
}

void Stats::after_frame() {
    if (CoinMain::REACHS && !reach_) ++reaches;
    if (CoinMain::FEVERS && !fever_) ++fevers;
    reach_ = CoinMain::REACHS;
    fever_ = CoinMain::FEVERS;

    if (board_->sufiaColor[0] != 0) violate("colour array element 0 is " + std::to_string(board_->sufiaColor[0]));
    if (board_->colorCount < 2 || board_->colorCount > 5)
        violate("colour pool holds " + std::to_string(board_->colorCount) + " colours");
    if (field_->CoinScore < 0) violate("negative bank " + std::to_string(field_->CoinScore));
    if (field_->CoinPay < 0) violate("negative payout " + std::to_string(field_->CoinPay));
    if (engine_->frame() % 30 == 0)  // bodies move slowly: twice a second is enough
        for (Object c : find_all_with_tag("COIN")) {
            const Vec3 p = c.position();
            if (p.x < cabinet_.min.x || p.y < cabinet_.min.y || p.z < cabinet_.min.z || p.x > cabinet_.max.x ||
                p.y > cabinet_.max.y || p.z > cabinet_.max.z) {
                char buf[96];
                std::snprintf(buf, sizeof buf, "coin outside the cabinet at (%.2f, %.2f, %.2f)", p.x, p.y, p.z);
                violate(buf);
            }
        }
}

int Stats::coins_on_field() const { return static_cast<int>(find_all_with_tag("COIN").size()); }

std::uint64_t Stats::state_hash() const { return state_hash_of(*engine_, *board_, *field_); }

std::uint64_t state_hash_of(Engine& engine, const SufiaData& board, const CoinMain& field) {
    const SufiaData* board_ = &board;
    const CoinMain* field_ = &field;
    Engine* engine_ = &engine;
    Fnv f;
    for (int i = 0; i < 26; ++i) f.add(board_->sufiaColor[i]);
    for (int i = 0; i < 10; ++i) f.add(board_->colorSoat[i]);
    f.add(board_->colorCount);
    f.add(board_->rensaScore);
    f.add(board_->FeverCount);
    f.add(board_->Azukari);
    f.add(board_->ZONMI_MODE * 1 + board_->ColorP * 2 + board_->GOLDpoint * 4 + board_->ScriptOnline * 8 +
          board_->EndFlag * 16 + CoinMain::REACHS * 32 + CoinMain::FEVERS * 64 + CoinMain::FEVER_EVENT * 128);
    f.add(board_->timeSts);
    f.add(field_->CoinScore);
    f.add(field_->CoinPay);
    for (Object o : engine_->world().objects()) {
        if (!o.get<RigidBody>()) continue;
        const Vec3 p = o.position();
        f.add(grid(p.x));
        f.add(grid(p.y));
        f.add(grid(p.z));
    }
    return f.h;
}

std::string hash_text(std::uint64_t h) {
    char text[17];
    std::snprintf(text, sizeof text, "%016llx", static_cast<unsigned long long>(h));
    return text;
}

}  // namespace sufia::sim
