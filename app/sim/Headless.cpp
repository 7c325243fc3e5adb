#include "app/sim/Headless.h"

#include <nlohmann/json.hpp>
#include <sys/stat.h>

#include <cerrno>
#include <csignal>
#include <chrono>
#include <filesystem>
#include <cstdio>
#include <fstream>
#include <optional>

#include "app/session/ReplayRun.h"
#include "app/session/Session.h"
#include "app/sim/Batch.h"
#include "app/sim/Bot.h"
#include "app/sim/Player.h"
#include "app/sim/Replay.h"
#include "app/sim/Stats.h"
#include "app/sim/Summary.h"
#include "app/sim/Trace.h"
#include "board/SufiaData.h"
#include "engine/Engine.h"
#include "field/CoinMain.h"
#include "field/SideSet.h"
#include "runtime/config/Config.h"
#include "runtime/config/OutputFile.h"
#include "runtime/store/FieldSnapshotStore.h"
#include "runtime/store/SqliteStore.h"
#include "runtime/store/StopSignal.h"

namespace sufia::sim {

namespace {

const char* const kSavedKeys[] = {"Coins", "item1", "item2", "item3"};

int bad_input(const std::string& what) {
    std::fprintf(stderr, "sufia: %s\n", what.c_str());
    return 2;
}

// The saved values a run starts from: the player's, read without changing anything in the
// folder (nothing is created, moved or written there). A save that cannot be read is said
// in one line and the run starts from a new player's values.
std::optional<std::string> read_start(const std::string& data_dir, Replay& run) {
    auto& out = run.start;
    const auto dir = data_directory(data_dir);
    if (auto err = data_folder_error(data_dir)) return err;
    std::error_code ec;
    if (!std::filesystem::exists(dir, ec)) return std::nullopt;  // nothing saved yet: a new player, silently
    SqliteStore s = SqliteStore::open(dir / "progress.db", StoreOpenOptions{.read_only = true});
    for (const char* k : kSavedKeys)
        if (s.has(k)) out[k] = s.get(k);
    // The medal field too; the run lays it from the replay's copy, so the replay has all it needs.
    FieldSnapshotStore fields(s.database());
    fields.set_beside_other_game(s.beside_other_game());
    run.field = fields.load_field();
    return std::nullopt;
}

}  // namespace

PlayError data_folder_error(const std::string& data_dir) {
    const auto dir = data_directory(data_dir);
    // A missing folder is a new player; a path through a file, or to one, is a mistake.
    struct stat st {};
    const bool found = ::stat(dir.c_str(), &st) == 0;
    if (found ? !S_ISDIR(st.st_mode) : errno != ENOENT) return "cannot use the data folder " + dir.string();
    return std::nullopt;
}

namespace {

// The stage second by second, for --trace.
void sample_trace(Trace& trace, Engine& engine, SufiaData& board, CoinMain& field, const Stats& stats) {
    TraceRow row;
    row.time = static_cast<double>(engine.now_us()) / 1e6;
    row.bank = field.CoinScore;
    row.coins_on_field = stats.coins_on_field();
    row.coins_owed = field.CoinPay;
    row.pool = board.colorCount;
    row.reach = CoinMain::REACHS;
    row.fever = CoinMain::FEVERS;
    row.zombie = board.ZONMI_MODE;
    if (SideSet* side = board.SideObjct.get<SideSet>()) row.side_pocket_seconds = side->times;
    row.side_gap_coins = stats.coins_side;
    row.cleared_coins = stats.coins_cleared;
    trace.sample(engine.now_us(), row);
}

// The frames of a run until its length is played or the time stage's result is up: the
// replay's frames (ReplayRun feeds its inputs), or a bot's, whose inputs it adds to the replay.
struct RunLoop {
    ReplayRun& rr;
    Bot* bot;
    Trace* trace;
    const FrameObserver& observe;
    Stats& stats;
    RunOutcome& out;
    bool until_fever = false;
    double seconds = 0;  // the run's length; until_fever cuts it to the first fever

    void tally_frame(Engine& engine, SufiaData& board, CoinMain& field) {
        if (const std::int64_t ns = engine.physics() ? engine.physics()->last_step_ns() : -1; ns >= 0)
            out.steps.add(ns);
        if (!out.bank_start) out.bank_start = field.CoinScore;  // after the stage's own start
        stats.after_frame();
        out.zombie_frames += board.ZONMI_MODE;
        out.reach_frames += CoinMain::REACHS && !CoinMain::FEVERS;
        out.fever_frames += CoinMain::FEVERS;
        const double now = static_cast<double>(engine.now_us()) / 1e6;
        if (CoinMain::REACHS && !out.first_reach_s) out.first_reach_s = now;
        if (CoinMain::FEVERS && !out.first_fever_s) out.first_fever_s = now;
    }

    void run_frames() {
        Engine& engine = rr.engine();
        SufiaData& board = rr.board();
        CoinMain& field = rr.field();
        const std::int64_t end_us = static_cast<std::int64_t>(seconds * 1e6);
        std::int64_t time_up_at = -1;
        while (engine.now_us() < end_us && !stop_requested()) {
            rr.frame(bot ? bot->decide(view_of(engine, board)) : std::nullopt);
            if (observe) observe(engine);
            tally_frame(engine, board, field);
            if (until_fever && out.first_fever_s) {
                seconds = static_cast<double>(engine.now_us() + 1) / 1e6;  // a replay ends here too
                break;
            }
            if (trace) sample_trace(*trace, engine, board, field, stats);
            if (board.timeStage && board.EndFlag) {
                if (time_up_at < 0) time_up_at = engine.now_us();
                // The result is up (or the time-up board has had its time): the play is over.
                if (board.TimeUpset.active() || engine.now_us() - time_up_at > 10'000'000) break;
            }
        }
    }
};

PlayError play_on(ReplayRun& rr, Replay& run, Bot* bot, nlohmann::ordered_json& j, Trace* trace,
                  const FrameObserver& observe, bool until_fever) {
    if (!rr.error().empty()) return rr.error();
    Engine& engine = rr.engine();
    SufiaData& board = rr.board();
    CoinMain& field = rr.field();
    RunOutcome out;
    Stats stats;
    stats.attach(engine, board, field, stage_cabinet());
    const auto wall_start = std::chrono::steady_clock::now();
    RunLoop loop{rr, bot, trace, observe, stats, out, until_fever, run.seconds};
    loop.run_frames();
    out.wall_seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - wall_start).count();
    stats.detach();

    // The replay as played: a bot's inputs, and the length a fever cut it to.
    run.inputs = rr.replay().inputs;
    run.seconds = loop.seconds;
    out.moves = rr.moves();
    // The state at the moment the game reported the time stage's score: what a stored result
    // claims and the verifier checks.
    if (rr.reported()) out.reported_hash = rr.reported()->state_hash;
    out.sim_seconds = static_cast<double>(engine.now_us()) / 1e6;
    out.bank_end = field.CoinScore;
    if (board.timeStage && board.EndFlag) out.time_score = board.TimesScore;
    j = summary_json(run, out, stats);
    return std::nullopt;
}

}  // namespace

PlayError play(Replay& run, Bot* bot, const std::string& config_path, nlohmann::ordered_json& j, Trace* trace,
               const FrameObserver& observe, bool until_fever) {
    ReplayRun rr(run, load_config(config_path));
    return play_on(rr, run, bot, j, trace, observe, until_fever);
}

PlayError play_loaded(Session& session, Replay& run, Bot* bot, nlohmann::ordered_json& j, Trace* trace,
                      const FrameObserver& observe, bool until_fever) {
    ReplayRun rr(session, run);
    return play_on(rr, run, bot, j, trace, observe, until_fever);
}

namespace {

// SIGTERM or SIGINT ended the run before its end: the files it was to write are given up (the
// old ones stay as they were) and the process ends by the same signal, as it would have
// without the handler.
int stopped(OutputFile& record, OutputFile& trace) {
    record.discard();
    trace.discard();
    std::fprintf(stderr, "sufia: stopped before the end of the run; no file was written\n");
    std::fflush(stderr);
    std::raise(stop_signal());
    return 128 + stop_signal();
}

}  // namespace

int run_headless(const HeadlessOptions& opt) {
    // From here on a stop signal ends the run between frames, so no file is left half written.
    install_stop_signals();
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
    // Only a regular file or a new one, opened without waiting (see OutputFile.h).
    OutputFile record_file, trace_out;
    OutputFileBuf record_buf(record_file), trace_buf(trace_out);
    std::ostream record(&record_buf), trace_file(&trace_buf);
    std::optional<Trace> trace;
    if (!opt.trace.empty()) {
        if (std::string why = trace_out.open(opt.trace); !why.empty())
            return bad_input("cannot write the trace file " + opt.trace + " (" + why + ")");
        Trace::header(trace_file);
        trace.emplace(trace_file, run.stage, bot ? opt.bot : "replay", run.seed);
    }
    if (!opt.record.empty())
        if (std::string why = record_file.open(opt.record); !why.empty())
            return bad_input("cannot write the replay file " + opt.record + " (" + why + ")");

    nlohmann::ordered_json j;
    if (stop_requested()) return stopped(record_file, trace_out);
    if (auto err = play(run, bot.get(), opt.config, j, trace ? &*trace : nullptr, {}, opt.until_fever))
        return bad_input(*err);
    if (stop_requested()) return stopped(record_file, trace_out);
    j["bot"] = bot ? opt.bot : "replay";
    // Every byte written, or an error: a full disk is never a cut file reported as written.
    if (trace_out.is_open()) {
        trace_file.flush();
        if (std::string why = trace_out.finish(); !why.empty())
            return bad_input("could not write the trace file " + opt.trace + " (" + why + ")");
    }
    if (record_file.is_open()) {
        write_replay(record, run);
        record.flush();
        if (std::string why = record_file.finish(); !why.empty())
            return bad_input("could not write the replay file " + opt.record + " (" + why + ")");
    }

    if (opt.json) std::printf("%s\n", j.dump().c_str());
    else print_summary(j);
    return 0;
}

}  // namespace sufia::sim
