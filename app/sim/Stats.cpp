#include "app/sim/Stats.h"

#include <cmath>
#include <cstdio>

#include "app/sim/Replay.h"
#include "board/SufiaData.h"
#include "engine/Engine.h"
#include "field/CoinDel2.h"
#include "field/CoinMain.h"
#include "field/CrearCoin.h"
#include "field/DelCoin.h"
#include "field/FieldRules.h"
#include "field/ItemID.h"
#include "field/PrizeRules.h"
#include "field/TakarabakoBn.h"
#include "platform/Store.h"
#include "scenes/PusherField.h"

namespace sufia::sim {

namespace {
constexpr std::int64_t kSettleUs = 30'000'000;  // the field is measured after its first 30 s
constexpr std::int64_t kSlideUs = 5'000'000;    // a slide prize sets the amount owed this much later
constexpr std::size_t kViolationsListed = 50;

// A spawned copy sits exactly where its marker is.
bool at(Object root, Object marker) {
    if (!marker.alive()) return false;
    const Vec3 a = root.position(), b = marker.position();
    return a.x == b.x && a.y == b.y && a.z == b.z;
}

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

Cabinet stage_cabinet() {
    const FieldBounds b = pusher_field_cabinet(PusherFieldLayout{});
    return Cabinet{{-b.max.x, b.min.y, -b.max.z}, {-b.min.x, b.max.y, -b.min.z}};
}

void Stats::attach(Engine& engine, SufiaData& board, CoinMain& field, Cabinet cabinet) {
    engine_ = &engine;
    board_ = &board;
    field_ = &field;
    cabinet_ = cabinet;
    for (int cell = 1; cell <= board_rules::kCells && cell < static_cast<int>(board.sufiaBoom.size()); ++cell)
        burst_cells_[key(board.sufiaBoom[cell])] = cell;
    // The starting pile counts as spawned: every coin on the field has come from somewhere.
    coins_spawned += coins_on_field();
    coins_from_start += coins_on_field();
    owed_before_ = field.CoinPay;
    reach_ = CoinMain::REACHS;
    fever_ = CoinMain::FEVERS;
    engine.world().set_observer(this);
}

void Stats::detach() {
    if (engine_) engine_->world().set_observer(nullptr);
}

void Stats::spawned(Object root) {
    if (root.get<TakarabakoBn>()) ++chests;
    if (root.tag() != "COIN") return;
    ++coins_spawned;
    const CoinMain& f = *field_;
    if (at(root, f.BronPoint) || at(root, f.BronPoint1) || at(root, f.BronPoint2)) {
        ++coins_from_payout;
        ++payout_drops_;
    } else if (at(root, f.TakaraPoint1) || at(root, f.TakaraPoint2) || at(root, f.TakaraPoint3)) {
        ++coins_from_spurt;
    } else {
        ++coins_from_start;  // a saved field laid at the stage's start
    }
}

void Stats::activated(Object o) {
    if (burst_cells_.count(key(o)) == 0) return;
    ++spheres_cleared;
    // The first burst of a sequence is shown while the clear list is at its first cell.
    if (board_->CountNow == 1) ++clear_sequences;
}

bool Stats::marked(const std::vector<Object>& list, Object o) const {
    for (Object m : list)
        if (m == o) return true;
    return false;
}

void Stats::triggered(Object volume, Object body) {
    const bool coin = body.tag() == "COIN";
    const bool piece = body.tag() == "Takara" || body.tag() == "Zonbi";
    if (!coin && !piece) return;
    if (marked(accounted_, body)) return;
    if (auto* d = volume.get<DelCoin>()) {
        if (coin && d->DelMode) {
            const bool banks = d->win && d->MainObjcts;
            (banks ? coins_banked : coins_removed) += 1;
            if (!banks) ++coins_side;  // the side gaps' volumes: the only ones that remove
            accounted_.push_back(body);
        }
        if (piece && d->win)
            if (auto* id = body.get<ItemID>()) {
                ++prizes[id->TiemIDs];
                // What the volume is about to do with it, as the prize table says.
                using prize_rules::Prize;
                if (id->TiemIDs == prize_rules::id(Prize::Gold) && board_->Azukari != 0)
                    gold_now_ += field_rules::kGoldPrizeCoins;
                if (id->TiemIDs == prize_rules::id(Prize::Slide)) slide_ends_.push_back(engine_->now_us() + kSlideUs);
            }
    } else if (coin && (volume.get<CoinDel2>() || volume.get<CrearCoin>())) {
        ++coins_removed;
        if (volume.get<CrearCoin>()) ++coins_cleared;
        accounted_.push_back(body);
        // Only what has fallen out of the cabinet reaches the volume far below it.
        if (volume.get<CoinDel2>()) lose(body, "fell past the cabinet");
    }
}

void Stats::lose(Object coin, const char* how) {
    if (marked(lost_, coin)) return;
    lost_.push_back(coin);
    ++coins_lost;
    const Vec3 p = coin.position();
    char buf[128];
    std::snprintf(buf, sizeof buf, "coin %s at (%.2f, %.2f, %.2f)", how, p.x, p.y, p.z);
    violate(buf);
}

void Stats::violate(const std::string& what) {
    ++violation_count;
    if (violations.size() < kViolationsListed) {
        char t[32];
        std::snprintf(t, sizeof t, "t=%.3fs: ", static_cast<double>(engine_->now_us()) / 1e6);
        violations.push_back(t + what);
    }
}

void Stats::after_frame() {
    if (CoinMain::REACHS && !reach_) ++reaches;
    if (CoinMain::FEVERS && !fever_ && ++fevers == 1) first_fever_us = engine_->now_us();
    reach_ = CoinMain::REACHS;
    fever_ = CoinMain::FEVERS;
    if (auto haul = ledger_.step(engine_->now_us(), coins_banked, CoinMain::FEVERS, coins_from_spurt))
        fever_hauls.push_back(*haul);
    book_payout();

    if (board_->sufiaColor[0] != 0) violate("colour array element 0 is " + std::to_string(board_->sufiaColor[0]));
    if (board_->colorCount < 2 || board_->colorCount > 5)
        violate("colour pool holds " + std::to_string(board_->colorCount) + " colours");
    if (field_->CoinScore < 0) violate("negative bank " + std::to_string(field_->CoinScore));
    if (field_->CoinPay < 0) violate("negative payout " + std::to_string(field_->CoinPay));
    // Every frame: a coin is at most 20 units a second, a third of a unit a frame, so it
    // cannot cross a wall unseen. Above the walls' top the cabinet is open and a coin may
    // fall back in; it is lost once it is beside or below the cabinet.
    const std::vector<Object> coins = find_all_with_tag("COIN");
    for (Object c : coins) {
        const Vec3 p = c.position();
        if (p.x < cabinet_.min.x || p.y < cabinet_.min.y || p.z < cabinet_.min.z || p.x > cabinet_.max.x ||
            p.z > cabinet_.max.z)
            lose(c, "outside the cabinet");
    }
    if (engine_->now_us() >= kSettleUs) {
        if (coins.size() >= field_frames_.size()) field_frames_.resize(coins.size() + 1);
        ++field_frames_[coins.size()];
    }
    std::erase_if(accounted_, [](Object o) { return !o.alive(); });
    std::erase_if(lost_, [](Object o) { return !o.alive(); });
}

// A payout tick lowers the amount owed by 3 when it drops two or three coins (two while the
// fever keeps the top point out of use) and by 1 when it drops one; whatever else changed the
// amount this frame was owed by a source.
void Stats::book_payout() {
    const long lowered = payout_drops_ >= 2 ? 3 : payout_drops_;
    owed_unpaid += lowered - payout_drops_;
    const long added = field_->CoinPay - owed_before_ + lowered;
    const auto now = engine_->now_us();
    const bool slide_ended = std::erase_if(slide_ends_, [now](std::int64_t t) { return t <= now; }) > 0;
    if (slide_ended) {
        owed_from_slides += added - gold_now_;
    } else {
        owed_from_chains += added - gold_now_;
    }
    owed_from_gold += gold_now_;
    owed_before_ = field_->CoinPay;
    payout_drops_ = 0;
    gold_now_ = 0;
}

void Stats::write_summary(nlohmann::ordered_json& j) const {
    j["invariant_violation_count"] = violation_count;
    j["coins_side_gaps"] = coins_side;
    j["coins_owed_end"] = field_->CoinPay;
    j["coins_from_start"] = coins_from_start;
    j["coins_from_payout"] = coins_from_payout;
    j["coins_from_spurt"] = coins_from_spurt;
    j["owed_from_chains"] = owed_from_chains;
    j["owed_from_slides"] = owed_from_slides;
    j["owed_from_gold"] = owed_from_gold;
    j["owed_unpaid"] = owed_unpaid;
    j["chests"] = chests;
    j["first_fever_seconds"] = first_fever_us < 0 ? nlohmann::ordered_json(nullptr)
                                                  : nlohmann::ordered_json(static_cast<double>(first_fever_us) / 1e6);
    // What each fever paid, and the one still running at the end as far as it went.
    auto haul_json = [](const FeverHaul& h, bool ended) {
        const auto base = h.baseline();
        return nlohmann::ordered_json{{"start_s", h.start_s},
                                      {"seconds", h.seconds},
                                      {"coins_banked", h.earned},
                                      {"coins_banked_before", h.before},
                                      {"before_seconds", h.before_seconds},
                                      {"baseline", base ? nlohmann::ordered_json(*base) : nlohmann::ordered_json(nullptr)},
                                      {"spurt_coins", h.spurt},
                                      {"ended", ended}};
    };
    nlohmann::ordered_json hauls = nlohmann::ordered_json::array();
    for (const FeverHaul& h : fever_hauls) hauls.push_back(haul_json(h, true));
    if (auto h = ledger_.running(engine_->now_us(), coins_banked, coins_from_spurt))
        hauls.push_back(haul_json(*h, false));
    j["fever_hauls"] = hauls;
    // The stored items as the run leaves them (a key the run never wrote reads 0).
    IntStore* store = engine_->store();
    for (int i = 1; i <= 3; ++i) {
        const std::string key = "item" + std::to_string(i);
        j["items_end_" + std::to_string(i)] = store && store->has(key) ? store->get(key) : 0;
    }
}

int Stats::field_coins_median() const {
    long frames = 0;
    for (long n : field_frames_) frames += n;
    long seen = 0;
    for (std::size_t k = 0; k < field_frames_.size(); ++k)
        if ((seen += field_frames_[k]) * 2 >= frames && frames > 0) return static_cast<int>(k);
    return -1;
}

int Stats::field_coins_min() const {
    for (std::size_t k = 0; k < field_frames_.size(); ++k)
        if (field_frames_[k] > 0) return static_cast<int>(k);
    return -1;
}

int Stats::coins_on_field() const { return static_cast<int>(find_all_with_tag("COIN").size()); }

std::uint64_t Stats::state_hash() const { return state_hash_of(*engine_, *board_, *field_); }

std::uint64_t state_hash_of(Engine& engine, const SufiaData& board, const CoinMain& field) {
    const SufiaData* board_ = &board;
    const CoinMain* field_ = &field;
    Engine* engine_ = &engine;
    const GameState& flags = engine.game_state();  // the hashed game's, whichever is in charge
    Fnv f;
    for (int i = 0; i < board_rules::kCellSlots; ++i) f.add(board_->sufiaColor[i]);
    for (int i = 0; i < 10; ++i) f.add(board_->colorSoat[i]);
    f.add(board_->colorCount);
    f.add(board_->rensaScore);
    f.add(board_->FeverCount);
    f.add(board_->Azukari);
    f.add(board_->ZONMI_MODE * 1 + board_->ColorP * 2 + board_->GOLDpoint * 4 + board_->ScriptOnline * 8 +
          board_->EndFlag * 16 + flags.reach * 32 + flags.fever * 64 + flags.fever_event * 128);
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
