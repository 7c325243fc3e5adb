#include "app/Host.h"
#include "app/WindowHost.h"

#include <cstdio>

#include "engine/Engine.h"
#include "frontend/SaveLoad.h"
#include "runtime/store/SqliteStore.h"

namespace sufia {

int run(const Options& opt) {
    const auto dir = data_directory(opt.data_dir);
    SqliteStore store = SqliteStore::open(dir / "progress.db");
    Engine engine(EngineConfig{opt.seed, 60});
    engine.set_store(&store);
    if (!opt.headless) return run_window(engine, opt);

    std::printf("sufia %s: saved progress in %s\n", SUFIA_VERSION, (dir / "progress.db").c_str());
    std::printf("  coin bank %d, items %d / %d / %d\n", SaveLoad::CoinLoad(), SaveLoad::itemsLoad(1),
                SaveLoad::itemsLoad(2), SaveLoad::itemsLoad(3));
    std::printf("The board, the medal field and the window are still being built; nothing more to run yet.\n");
    return 0;
}

}  // namespace sufia
