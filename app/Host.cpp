#include "app/Host.h"

#include <cstdio>
#include <filesystem>
#include <memory>
#include <random>
#include <sstream>

#include "app/WindowHost.h"
#include "app/sim/Daily.h"
#include "app/sim/Replay.h"
#include "app/sim/Stats.h"
#include "board/SufiaData.h"
#include "engine/Engine.h"
#include "field/CoinMain.h"
#include "frontend/GameCenterManager.h"
#include "runtime/config/Config.h"
#include "runtime/config/SettingsWriter.h"
#include "runtime/physics/OdePhysics.h"
#include "runtime/services/DesktopServices.h"
#include "runtime/store/FieldSnapshotStore.h"
#include "runtime/store/SqliteStore.h"

namespace sufia {

std::uint64_t fresh_seed() {
    std::random_device entropy;
    std::uint64_t s = 0;
    while (s == 0) s = entropy() % 4'294'967'295u + 1;
    return s;
}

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
    // `run_seed` is the window run's seed (--seed, or a fresh one): the first time-stage play
    // takes it as it is, so the seed shown in its exit window replays it with --seed.
    TimeRuns(Engine& engine, IntStore& store, std::unique_ptr<OdePhysics>& physics, std::uint64_t run_seed, bool daily)
        : engine_(engine), store_(store), physics_(physics), base_(run_seed), daily_start_(daily) {}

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
        seed_ = daily ? sim::daily_seed(day_) : plays_ == 0 ? base_ : mix(base_ + plays_);
        if (!daily) ++plays_;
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
    std::uint64_t base_ = 1, seed_ = 1;
    std::uint64_t plays_ = 0;
    bool daily_start_ = false;
    std::string day_;
    std::map<std::string, std::int32_t> start_;
};

}  // namespace

int run(const Options& opt) {
    const std::uint64_t seed = opt.seed_given ? opt.seed : fresh_seed();
    std::printf("sufia: run seed %llu (--seed %llu plays it again)\n", static_cast<unsigned long long>(seed),
                static_cast<unsigned long long>(seed));
    std::fflush(stdout);
    // From here on SIGTERM and SIGINT end the run through the frame loop, which saves first.
    install_stop_signals();
    SqliteStore store = SqliteStore::open(data_directory(opt.data_dir) / "progress.db");
    FieldSnapshotStore field(store.handle());
    Engine engine(EngineConfig{seed, 60});
    engine.set_store(&store);
    engine.set_field_store(&field);
    const Config config = load_config(opt.config);
    DesktopServices services(engine, store.handle(), config);
    // Signed in before any scene, so that a stage entered straight from the command line
    // reports its score like one entered from the title.
    GameCenterManager::connect();
    auto physics = std::make_unique<OdePhysics>();
    engine.set_physics(physics.get());
    TimeRuns runs(engine, store, physics, seed, opt.daily);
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
