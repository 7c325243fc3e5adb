/*
 * Replays stored runs headlessly and turns each outcome into a saved verdict, a printed line and a
 * place in the exit code. The walk over the database hands each replay and the config path to
 * judge_replay, then writes the verdict back under the replay's id. The single-replay helper loads
 * the config itself and steps a Rerun to its finish.
 */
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
    Rerun rerun(run, load_config(config_path));
    // step() returns false while there is more to play, so error and end are read after the loop,
    // once the run has finished.
    while (!rerun.step(600)) {
    }
    error = rerun.error();
    return rerun.end();
}

int run_verify(const std::string& data_dir, const std::string& config_path) {
    const auto file = data_directory(data_dir) / "progress.db";
    std::error_code ec;
    // With the error_code overload a failed lookup reads as "not there" instead of throwing, so it
    // also returns 2.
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
