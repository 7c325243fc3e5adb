#include "app/sim/Headless.h"

#include <nlohmann/json.hpp>
#include <sys/stat.h>

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <cmath>
#include <filesystem>
#include <cstdio>
#include <fstream>
#include <optional>

#include "app/sim/Batch.h"
#include "app/sim/Bot.h"
#include "app/sim/Player.h"
#include "app/sim/Replay.h"
#include "app/sim/Stats.h"
#include "app/sim/Trace.h"
#include "board/SufiaData.h"
#include "engine/Engine.h"
#include "field/CoinMain.h"
#include "frontend/GameCenterManager.h"
#include "field/SideSet.h"
#include "runtime/config/Config.h"
#include "runtime/physics/OdePhysics.h"
#include "runtime/services/DesktopServices.h"
#include "runtime/store/FieldSnapshotStore.h"
#include "runtime/store/SqliteStore.h"
#include "scenes/Registry.h"

namespace sufia::sim {

namespace {

const char* const kSavedKeys[] = {"Coins", "item1", "item2", "item3"};

int bad_input(const std::string& what) {
    std::fprintf(stderr, "sufia: %s\n", what.c_str());
    return 2;
}

SufiaData* find_board(Engine& engine) {
    for (Object o : engine.world().objects())
        if (auto* b = o.get<SufiaData>()) return b;
    return nullptr;
}

// The saved values a run starts from: the player's, read without changing anything in the
// folder (nothing is created, moved or written there). A save that cannot be read is said
// in one line and the run starts from a new player's values.
std::optional<std::string> read_start(const std::string& data_dir, Replay& run) {
    auto& out = run.start;
    const auto dir = data_directory(data_dir);
    // A missing folder is a new player; a path through a file, or to one, is a mistake.
    struct stat st {};
    if (::stat(dir.c_str(), &st) == 0 ? !S_ISDIR(st.st_mode) : errno != ENOENT)
        return "cannot use the data folder " + dir.string();
    SqliteStore s = SqliteStore::open(dir / "progress.db", StoreOpenOptions{.read_only = true});
    for (const char* k : kSavedKeys)
        if (s.has(k)) out[k] = s.get(k);
    // The medal field too; the run lays it from the replay's copy, so the replay has all it needs.
    run.field = FieldSnapshotStore(s.handle()).load_field();
    return std::nullopt;
}

}  // namespace

std::string play(Replay& run, Bot* bot, const std::string& config_path, nlohmann::ordered_json& j, Trace* trace,
                 const FrameObserver& observe, bool until_fever) {
    // The run plays on its own store: a simulation never changes a player's progress.
    SqliteStore store = SqliteStore::in_memory();
    for (const auto& [k, v] : run.start) store.set(k, v);
    FieldSnapshotStore field_store(store.handle());
    if (run.field) field_store.save_field(*run.field);
    Engine engine(EngineConfig{run.seed, 60});
    engine.set_store(&store);
    engine.set_field_store(&field_store);
    // Leaderboard reports of a simulated play go to the run's own database too.
    const Config config = load_config(config_path);
    DesktopServices services(engine, store.handle(), config);
    GameCenterManager::connect();  // as the window host does at start-up
    OdePhysics physics;
    engine.set_physics(&physics);
    register_scenes(engine);
    const std::string scene = run.stage == "time" ? "TimeGame" : "MedalGame";
    if (!engine.load_now(scene)) return "the scene " + scene + " is missing";
    return play_loaded(engine, run, bot, j, trace, observe, until_fever);
}

std::string play_loaded(Engine& engine, Replay& run, Bot* bot, nlohmann::ordered_json& j, Trace* trace,
                        const FrameObserver& observe, bool until_fever) {
    SufiaData* board = find_board(engine);
    CoinMain* field = board ? board->coinMain() : nullptr;
    if (!board || !field) return "the stage has no board or field";
    // The state at the moment the game reports the time stage's score: what a stored result
    // claims and the verifier checks.
    std::optional<std::string> reported_hash;
    if (auto* local = dynamic_cast<LocalGameServices*>(engine.game_services()))
        local->set_run_source([&]() -> std::optional<RunRecord> {
            if (!reported_hash) reported_hash = hash_text(state_hash_of(engine, *board, *field));
            return std::nullopt;
        });

    Stats stats;
    stats.attach(engine, *board, *field, stage_cabinet());
    MoveCounts moves;
    const auto wall_start = std::chrono::steady_clock::now();
    const std::int64_t end_us = static_cast<std::int64_t>(run.seconds * 1e6);
    std::size_t next_input = 0;
    std::optional<std::int32_t> bank_start;
    std::int64_t time_up_at = -1;
    long zombie_frames = 0, reach_frames = 0, fever_frames = 0;
    std::optional<double> first_reach_s, first_fever_s;  // simulated seconds
    // The physics step's thread CPU time, in 10 us bins (the last one: 50 ms or more).
    auto* ode = dynamic_cast<OdePhysics*>(engine.physics());
    std::vector<long> step_bins(5001, 0);
    long steps_timed = 0;
    while (engine.now_us() < end_us) {
        if (bot) {
            if (auto in = bot->decide(view_of(engine, *board))) {
                in->frame = engine.frame();
                run.inputs.push_back(*in);
                apply_input(engine, *board, *in, moves);
            }
        } else {
            while (next_input < run.inputs.size() && run.inputs[next_input].frame <= engine.frame())
                apply_input(engine, *board, run.inputs[next_input++], moves);
        }
        engine.step_frame();
        if (observe) observe(engine);
        if (ode) {
            ++step_bins[static_cast<std::size_t>(std::clamp<std::int64_t>(ode->stats().physics_ns / 10'000, 0, 5000))];
            ++steps_timed;
        }
        if (!bank_start) bank_start = field->CoinScore;  // after the stage's own start
        stats.after_frame();
        zombie_frames += board->ZONMI_MODE;
        reach_frames += CoinMain::REACHS && !CoinMain::FEVERS;
        fever_frames += CoinMain::FEVERS;
        if (CoinMain::REACHS && !first_reach_s) first_reach_s = static_cast<double>(engine.now_us()) / 1e6;
        if (CoinMain::FEVERS && !first_fever_s) first_fever_s = static_cast<double>(engine.now_us()) / 1e6;
        if (until_fever && first_fever_s) {
            run.seconds = static_cast<double>(engine.now_us() + 1) / 1e6;  // a replay ends here too
            break;
        }
        if (trace) {
            TraceRow row;
            row.time = static_cast<double>(engine.now_us()) / 1e6;
            row.bank = field->CoinScore;
            row.coins_on_field = stats.coins_on_field();
            row.coins_owed = field->CoinPay;
            row.pool = board->colorCount;
            row.reach = CoinMain::REACHS;
            row.fever = CoinMain::FEVERS;
            row.zombie = board->ZONMI_MODE;
            if (SideSet* side = board->SideObjct.get<SideSet>()) row.side_pocket_seconds = side->times;
            trace->sample(engine.now_us(), row);
        }
        if (board->timeStage && board->EndFlag) {
            if (time_up_at < 0) time_up_at = engine.now_us();
            // The result is up (or the time-up board has had its time): the play is over.
            if (board->TimeUpset.active() || engine.now_us() - time_up_at > 10'000'000) break;
        }
    }
    const double wall = std::chrono::duration<double>(std::chrono::steady_clock::now() - wall_start).count();
    stats.detach();

    j = nlohmann::ordered_json();
    j["stage"] = run.stage;
    j["seed"] = run.seed;
    j["sim_seconds"] = static_cast<double>(engine.now_us()) / 1e6;
    j["wall_seconds"] = wall;
    j["bank_start"] = bank_start.value_or(field->CoinScore);
    j["bank_end"] = field->CoinScore;
    j["coins_spawned"] = stats.coins_spawned;
    j["coins_banked"] = stats.coins_banked;
    j["coins_removed"] = stats.coins_removed;
    j["coins_on_field"] = stats.coins_on_field();
    j["coins_cleared"] = stats.coins_cleared;
    j["coins_lost"] = stats.coins_lost;
    j["field_coins_median"] = stats.field_coins_median();
    j["field_coins_min"] = stats.field_coins_min();
    // What the field's step cost this run (not part of what a replay reproduces).
    auto step_ms = [&](double share) {
        long seen = 0;
        for (std::size_t b = 0; b < step_bins.size(); ++b)
            if ((seen += step_bins[b]) > 0 && seen >= share * static_cast<double>(steps_timed)) return b / 100.0;
        return 0.0;
    };
    if (steps_timed > 0)
        j["physics_step_ms"] = {{"median", step_ms(0.5)}, {"p99", step_ms(0.99)}, {"max", step_ms(1.0)}};
    j["swaps"] = moves.swaps;
    j["slides"] = moves.slides;
    j["rotations"] = moves.rotations;
    j["clear_sequences"] = stats.clear_sequences;
    j["spheres_cleared"] = stats.spheres_cleared;
    j["reaches"] = stats.reaches;
    j["fevers"] = stats.fevers;
    j["items_used"] = moves.items;
    j["reach_seconds"] = reach_frames / 60.0;
    j["fever_seconds"] = fever_frames / 60.0;
    j["zombie_seconds"] = zombie_frames / 60.0;
    auto or_null = [](const std::optional<double>& s) { return s ? nlohmann::ordered_json(*s) : nlohmann::ordered_json(nullptr); };
    j["first_reach_s"] = or_null(first_reach_s);
    j["first_fever_s"] = or_null(first_fever_s);
    nlohmann::ordered_json prizes = nlohmann::ordered_json::object();
    for (const auto& [id, n] : stats.prizes) prizes[std::to_string(id)] = n;
    j["prizes"] = prizes;
    j["time_score"] = board->timeStage && board->EndFlag ? nlohmann::ordered_json(board->TimesScore)
                                                          : nlohmann::ordered_json(nullptr);
    j["reported_hash"] = reported_hash ? nlohmann::ordered_json(*reported_hash) : nlohmann::ordered_json(nullptr);
    if (auto* local = dynamic_cast<LocalGameServices*>(engine.game_services())) local->set_run_source({});
    j["invariant_violations"] = stats.violations;
    char hash[17];
    std::snprintf(hash, sizeof hash, "%016llx", static_cast<unsigned long long>(stats.state_hash()));
    j["state_hash"] = hash;

    return "";
}

int run_headless(const HeadlessOptions& opt) {
    if (!opt.seeds.empty()) return run_batch(opt);
    Replay run;
    std::unique_ptr<Bot> bot;
    if (!opt.replay.empty()) {
        if (opt.stage_given || opt.seed_given || opt.seconds_given || opt.bot_given)
            return bad_input("--replay brings its own stage, seed, length and inputs");
        if (std::string err = read_replay_file(opt.replay, run); !err.empty()) return bad_input(err);
    } else {
        if (opt.stage != "medal" && opt.stage != "time") return bad_input("--stage must be medal or time");
        if (!(opt.seconds > 0) || opt.seconds > kMaxSeconds)
            return bad_input("--seconds must be more than 0 and at most 86400");
        bot = make_bot(opt.bot, opt.seed ^ 0x5eedb07ull);
        if (!bot) return bad_input("no bot named \"" + opt.bot + "\" (--bot list names them)");
        run.stage = opt.stage;
        run.seed = opt.seed;
        run.seconds = opt.seconds;
        if (!opt.data_dir.empty())
            if (auto err = read_start(opt.data_dir, run)) return bad_input(*err);
    }
    std::ofstream record, trace_file;
    std::optional<Trace> trace;
    if (!opt.trace.empty()) {
        trace_file.open(opt.trace, std::ios::binary | std::ios::trunc);
        if (!trace_file) return bad_input("cannot write the trace file " + opt.trace);
        Trace::header(trace_file);
        trace.emplace(trace_file, run.stage, bot ? opt.bot : "replay", run.seed);
    }
    if (!opt.record.empty()) {
        record.open(opt.record, std::ios::binary | std::ios::trunc);
        if (!record) return bad_input("cannot write the replay file " + opt.record);
    }

    nlohmann::ordered_json j;
    if (std::string err = play(run, bot.get(), opt.config, j, trace ? &*trace : nullptr, {}, opt.until_fever);
        !err.empty())
        return bad_input(err);
    j["bot"] = bot ? opt.bot : "replay";
    if (trace_file.is_open()) {
        trace_file.close();
        if (!trace_file) return bad_input("could not write the trace file " + opt.trace);
    }
    if (record.is_open()) {
        write_replay(record, run);
        record.close();
        if (!record) return bad_input("could not write the replay file " + opt.record);
    }

    if (opt.json) {
        std::printf("%s\n", j.dump().c_str());
        return 0;
    }
    const double sim_s = j["sim_seconds"].get<double>(), wall = j["wall_seconds"].get<double>();
    std::printf("%s stage, seed %llu: %.0f s simulated in %.2f s (%.0fx real time)\n", run.stage.c_str(),
                static_cast<unsigned long long>(run.seed), sim_s, wall, wall > 0 ? sim_s / wall : 0.0);
    std::printf("  bank %d -> %d; coins spawned %ld, banked %ld, removed %ld, on the field %ld, lost %ld\n",
                j["bank_start"].get<int>(), j["bank_end"].get<int>(), j["coins_spawned"].get<long>(),
                j["coins_banked"].get<long>(), j["coins_removed"].get<long>(), j["coins_on_field"].get<long>(),
                j["coins_lost"].get<long>());
    std::printf("  moves: %d swaps, %d slides, %d rotations; %ld clear sequences, %ld spheres\n",
                j["swaps"].get<int>(), j["slides"].get<int>(), j["rotations"].get<int>(),
                j["clear_sequences"].get<long>(), j["spheres_cleared"].get<long>());
    std::printf("  events: %ld reaches, %ld fevers; prizes %s\n", j["reaches"].get<long>(), j["fevers"].get<long>(),
                j["prizes"].dump().c_str());
    if (!j["time_score"].is_null()) std::printf("  time score %d\n", j["time_score"].get<int>());
    std::printf("  invariant violations: %zu; state hash %s\n", j["invariant_violations"].size(),
                j["state_hash"].get<std::string>().c_str());
    for (const auto& v : j["invariant_violations"]) std::printf("    %s\n", v.get<std::string>().c_str());
    return 0;
}

}  // namespace sufia::sim
