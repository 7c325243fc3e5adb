#include "app/Host.h"

#include <chrono>
#include <cstdio>
#include <filesystem>
#include <memory>
#include <sstream>

#include "app/WindowHost.h"
#include "app/sim/Daily.h"
#include "app/sim/Replay.h"
#include "app/sim/Stats.h"
#include "board/SufiaData.h"
#include "engine/Engine.h"
#include "field/CoinMain.h"
#include "runtime/config/Config.h"
#include "runtime/config/SettingsWriter.h"
#include "runtime/physics/OdePhysics.h"
#include "runtime/services/DesktopServices.h"
#include "runtime/store/SqliteStore.h"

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

// Each time-stage play is a run of its own: a fresh field, the clock at 0, a seed of its own
// (the day's seed for the daily stage), and the player's moves taped, so that the result can
// carry a replay that a fresh headless engine plays out the same.
class TimeRuns {
public:
    TimeRuns(Engine& engine, IntStore& store, std::unique_ptr<OdePhysics>& physics, const Options& opt)
        : engine_(engine), store_(store), physics_(physics), opt_(opt) {
        using namespace std::chrono;
        // The host may read the clock: the seeds of plays differ from session to session,
        // unless --seed fixes them.
        base_ = opt.seed_given ? opt.seed
                               : static_cast<std::uint64_t>(
                                     duration_cast<microseconds>(system_clock::now().time_since_epoch()).count());
    }

    void scene_starts(const std::string& scene) {
        if (scene != "TimeGame") {
            engine_.stop_taping();
            return;
        }
        // The menu's Daily choice leaves this mark for the next time stage only.
        const bool daily = daily_start_ || store_.get(kDailyMark, 0) == 1;
        daily_start_ = false;  // --daily starts the day's stage; a later time stage is a plain one
        if (store_.has(kDailyMark)) store_.set(kDailyMark, 0);
        day_ = daily ? sim::utc_day(std::time(nullptr)) : "";
        seed_ = daily ? sim::daily_seed(day_) : mix(base_ + plays_++);
        start_.clear();
        for (const char* k : {"item1", "item2", "item3"})
            if (store_.has(k)) start_[k] = store_.get(k);
        physics_ = std::make_unique<OdePhysics>();
        engine_.set_physics(physics_.get());
        engine_.restart_run(seed_);
    }

    std::optional<RunRecord> record() {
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
        return RunRecord{text.str(), sim::kRulesVersion, sim::hash_text(sim::state_hash_of(engine_, *board, *field)),
                         day_};
    }

    static constexpr const char* kDailyMark = "DailyNext";

private:
    Engine& engine_;
    IntStore& store_;
    std::unique_ptr<OdePhysics>& physics_;
    const Options& opt_;
    std::uint64_t base_ = 1, seed_ = 1;
    std::uint64_t plays_ = 0;
    bool daily_start_ = opt_.daily;
    std::string day_;
    std::map<std::string, std::int32_t> start_;
};

}  // namespace

int run(const Options& opt) {
    SqliteStore store = SqliteStore::open(data_directory(opt.data_dir) / "progress.db");
    Engine engine(EngineConfig{opt.seed, 60});
    engine.set_store(&store);
    const Config config = load_config(opt.config);
    DesktopServices services(engine, store.handle(), config);
    auto physics = std::make_unique<OdePhysics>();
    engine.set_physics(physics.get());
    TimeRuns runs(engine, store, physics, opt);
    engine.set_scene_hook([&runs](const std::string& scene) { runs.scene_starts(scene); });
    services.game_services.set_run_source([&runs] { return runs.record(); });
    Options window = opt;
    // The stages by their short names; any other name is a scene's own.
    if (window.stage == "medal") window.stage = "MedalGame";
    if (window.stage == "time" || opt.daily) window.stage = "TimeGame";
    // The M key's state is kept in the settings file; a file that cannot take it costs one
    // line, once, and the switch still works for this run.
    const std::filesystem::path settings = opt.config.empty() ? default_config_path() : std::filesystem::path(opt.config);
    bool told = false;
    auto keep_mute = [settings, told](bool muted) mutable {
        const std::string why = save_mute_setting(settings, muted);
        if (why.empty() || told) return;
        told = true;
        std::fprintf(stderr, "sufia: the sound setting is not saved in %s (%s); it lasts for this run\n",
                     settings.string().c_str(), why.c_str());
    };
    const int rc = run_window(engine, window, config.muted, keep_mute);
    engine.set_scene_hook({});
    services.game_services.set_run_source({});
    return rc;
}

}  // namespace sufia
