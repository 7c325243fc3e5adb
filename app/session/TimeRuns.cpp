#include "app/session/TimeRuns.h"

#include <sstream>

#include "app/sim/Daily.h"
#include "app/sim/RankedPlay.h"
#include "app/sim/Replay.h"
#include "app/sim/Stats.h"
#include "board/SufiaData.h"
#include "engine/Engine.h"
#include "field/CoinMain.h"
#include "frontend/FrontRules.h"

namespace sufia {

namespace {

std::uint64_t mix(std::uint64_t x) {
    x += 0x9e3779b97f4a7c15ull;
    x = (x ^ (x >> 30)) * 0xbf58476d1ce4e5b9ull;
    x = (x ^ (x >> 27)) * 0x94d049bb133111ebull;
    return x ^ (x >> 31);
}

SufiaData* find_board(Engine& engine) {
    for (Object o : engine.world().objects())
        if (auto* b = o.get<SufiaData>()) return b;
    return nullptr;
}

}  // namespace

TimeRuns::TimeRuns(Engine& engine, IntStore& store, std::function<void()> fresh_physics, std::uint64_t run_seed,
                   bool daily_first, Clock clock)
    : engine_(engine), store_(store), fresh_physics_(std::move(fresh_physics)),
      clock_(clock ? std::move(clock) : Clock([] { return std::time(nullptr); })), base_(run_seed),
      daily_first_(daily_first), items_(store) {}

TimeRuns::~TimeRuns() { end_ranked_play(); }

void TimeRuns::end_ranked_play() {
    if (!overlaid_) return;
    overlaid_ = false;
    if (engine_.store() == &items_) engine_.set_store(&store_);
    items_.fold_into_save();
}

void TimeRuns::scene_starts(const std::string& scene) {
    end_ranked_play();
    engine_.set_run_day("");
    if (scene != "TimeGame") {
        engine_.stop_taping();
        return;
    }
    // The menu's Daily choice leaves this mark for the next time stage only.
    const bool daily = daily_first_ || store_.get(kDailyMark, 0) == 1;
    daily_first_ = false;  // --daily starts the day's stage; a later time stage is a plain one
    if (store_.has(kDailyMark)) store_.set(kDailyMark, 0);
    day_ = daily ? sim::utc_day(clock_()) : "";
    engine_.set_run_day(day_);
    seed_ = daily ? sim::daily_seed(day_) : plays_ == 0 ? base_ : mix(base_ + plays_);
    play_.clear();
    // Online (a ticket source is set) the day's stage is sent too, and the server takes only
    // plays that start with no stored items: it runs on the overlay, granted none.
    bool overlay = daily && tickets_;
    if (overlay) items_.begin(sim::ranked::start_values());
    if (!daily && tickets_) {
        if (std::optional<Ticket> t = tickets_()) {
            seed_ = t->seed;
            play_ = t->play;
            items_.begin(t->start);
            overlay = true;
        }
    }
    if (!daily) ++plays_;
    started_ = true;
    start_.clear();
    if (overlay) {
        // The ticket's start values: no stored items. The stage reads and writes the
        // overlay's counts until the play ends.
        overlaid_ = true;
        engine_.set_store(&items_);
        for (std::string_view k : ItemOverlay::kKeys) start_[std::string(k)] = items_.get(k);
    } else {
        for (std::string_view k : front_rules::kItemKeys)
            if (store_.has(k)) start_[std::string(k)] = store_.get(k);
    }
    fresh_physics_();
    engine_.restart_run(seed_);
}

std::optional<RunRecord> TimeRuns::record() {
    if (!engine_.taping()) return std::nullopt;
    SufiaData* board = find_board(engine_);
    CoinMain* field = board ? board->coinMain() : nullptr;
    if (!board || !field) return std::nullopt;
    sim::Replay r;
    r.stage = "time";
    r.seed = seed_;
    r.seconds = static_cast<double>(engine_.frame() / engine_.frame_rate() + 2);
    r.start = start_;
    for (const auto& t : engine_.tape())
        if (auto kind = sim::input_kind(t.kind)) r.inputs.push_back({t.frame, *kind, t.arg});
    std::ostringstream text;
    sim::write_replay(text, r);
    return RunRecord{text.str(), sim::kRulesVersion, sim::hash_text(sim::state_hash_of(engine_, *board, *field)), day_,
                     play_};
}

}  // namespace sufia
