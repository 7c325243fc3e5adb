#include "app/sim/Verify.h"

#include <cstdio>
#include <filesystem>
#include <sstream>

#include "app/session/Session.h"
#include "app/sim/Player.h"
#include "app/sim/Stats.h"
#include "board/SufiaData.h"
#include "engine/Engine.h"
#include "field/CoinMain.h"
#include "runtime/config/Config.h"
#include "runtime/services/LocalGameServices.h"
#include "runtime/store/SqliteStore.h"

namespace sufia::sim {

std::optional<ReportedEnd> rerun_to_report(const Replay& run, const std::string& config_path, std::string& error) {
    if (run.stage != "time") {
        error = "not a time-stage replay";
        return std::nullopt;
    }
    SqliteStore store = SqliteStore::in_memory();
    for (const auto& [k, v] : run.start) store.set(k, v);
    SessionSetup setup;
    setup.seed = run.seed;
    setup.config = load_config(config_path);
    Session session(std::move(store), std::move(setup));
    if (!session.start("TimeGame")) {
        error = "the time stage is missing";
        return std::nullopt;
    }
    Engine& engine = session.engine();
    LocalGameServices& services = session.game_services();
    SufiaData* board = session.board();
    CoinMain* field = board ? board->coinMain() : nullptr;
    if (!board || !field) {
        error = "the stage has no board or field";
        return std::nullopt;
    }
    std::optional<ReportedEnd> end;
    services.set_run_source([&]() -> std::optional<RunRecord> {
        if (!end) end = ReportedEnd{0, hash_text(state_hash_of(engine, *board, *field))};
        return std::nullopt;
    });
    MoveCounts moves;
    std::size_t next = 0;
    const auto end_us = static_cast<std::int64_t>(run.seconds * 1e6);
    while (!end && engine.now_us() < end_us) {
        while (next < run.inputs.size() && run.inputs[next].frame <= engine.frame())
            apply_input(engine, *board, run.inputs[next++], moves);
        engine.step_frame();
    }
    if (end) {
        const auto rows = services.best(engine.service_settings().leaderboard_id, 1);
        end->score = rows.empty() ? board->TimesScore : rows.front().score;
    }
    return end;
}

const char* verdict_text(Verdict v) {
    switch (v) {
        case Verdict::Verified: return "verified";
        case Verdict::Rejected: return "rejected";
        case Verdict::OtherRules: return "other-rules";
    }
    return "rejected";
}

Judgement judge_replay(const StoredReplay& stored, const std::string& config_path) {
    Judgement j;
    if (stored.rules_version != kRulesVersion) {
        j.verdict = Verdict::OtherRules;
        j.why = "played under rules version " + std::to_string(stored.rules_version) + ", this game has " +
                std::to_string(kRulesVersion);
        return j;
    }
    Replay run;
    std::istringstream text(stored.replay);
    if (std::string err = parse_replay(text, run); !err.empty()) {
        j.why = "the replay is unreadable (" + err + ")";
        return j;
    }
    std::string err;
    const auto end = rerun_to_report(run, config_path, err);
    if (!end) {
        j.why = err.empty() ? "the replay never reaches a result" : err;
        return j;
    }
    j.score = end->score;
    j.state_hash = end->state_hash;
    if (end->score != stored.score) {
        j.why = "the replay ends at " + std::to_string(end->score) + ", not " + std::to_string(stored.score);
    } else if (end->state_hash != stored.state_hash) {
        j.why = "the replay ends in state " + end->state_hash + ", not " + stored.state_hash;
    } else {
        j.verdict = Verdict::Verified;
        j.why = "score " + std::to_string(stored.score) + ", state " + stored.state_hash;
    }
    return j;
}

int run_verify(const std::string& data_dir, const std::string& config_path) {
    const auto file = data_directory(data_dir) / "progress.db";
    std::error_code ec;
    if (!std::filesystem::exists(file, ec)) {
        std::fprintf(stderr, "sufia: no saved progress at %s\n", file.string().c_str());
        return 2;
    }
    SqliteStore store = SqliteStore::open(file);
    if (!store.persistent()) {
        std::fprintf(stderr, "sufia: cannot open %s\n", file.string().c_str());
        return 2;
    }
    LocalGameServices services(store.database(), "", "");
    int good = 0, bad = 0;
    for (const StoredReplay& r : services.replays()) {
        const Judgement j = judge_replay(r, config_path);
        services.set_verdict(r.id, verdict_text(j.verdict));
        (j.verdict == Verdict::Verified ? good : bad) += 1;
        std::printf("%s score %lld (%s board, replay %lld): %s\n", verdict_text(j.verdict),
                    static_cast<long long>(r.score), r.board.c_str(), static_cast<long long>(r.id), j.why.c_str());
    }
    std::printf("%d verified, %d not\n", good, bad);
    return bad ? 1 : 0;
}

}  // namespace sufia::sim
