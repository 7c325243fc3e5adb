#include "app/sim/Verify.h"

#include <cstdio>
#include <filesystem>
#include <optional>

#include "app/session/ReplayRun.h"
#include "runtime/config/Config.h"
#include "runtime/services/LocalGameServices.h"
#include "runtime/store/SqliteStore.h"

namespace sufia::sim {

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
    const Config config = load_config(config_path);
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
            j = judge_too_large();
        } else if (r) {
            j = judge_replay(claim_of(*r), r->replay, config);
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
