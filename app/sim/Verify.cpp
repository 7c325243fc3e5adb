#include "app/sim/Verify.h"

#include <cstdio>
#include <ctime>
#include <filesystem>
#include <sstream>

#include "app/session/Session.h"
#include "app/sim/Daily.h"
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
    while (!rerun.step(600)) {
    }
    error = rerun.error();
    return rerun.end();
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
    // One replay in memory at a time, none over the size a replay file may have.
    for (const std::int64_t id : services.replay_ids()) {
        bool too_large = false;
        std::optional<StoredReplay> r = services.replay(id, kMaxReplayBytes, too_large);
        Judgement j;
        if (too_large) {
            // Its result is still named, from the row; the replay itself is never read.
            r = services.replay_entry(id);
            j.why = "the replay is too large to re-run (over " + std::to_string(kMaxReplayBytes >> 20) + " MiB)";
        } else if (r) {
            j = judge_replay(*r, config_path);
        }
        if (!r) continue;  // gone since the list was read
        services.set_verdict(id, verdict_text(j.verdict));
        (j.verdict == Verdict::Verified ? good : bad) += 1;
        std::printf("%s score %lld (%s board, replay %lld): %s\n", verdict_text(j.verdict),
                    static_cast<long long>(r->score), r->board.c_str(), static_cast<long long>(id), j.why.c_str());
    }
    std::printf("%d verified, %d not\n", good, bad);
    return bad ? 1 : 0;
}

}  // namespace sufia::sim
