#include "app/Host.h"

#include "app/WindowHost.h"
#include "engine/Engine.h"
#include "runtime/config/Config.h"
#include "runtime/physics/OdePhysics.h"
#include "runtime/services/DesktopServices.h"
#include "runtime/store/SqliteStore.h"

namespace sufia {

int run(const Options& opt) {
    SqliteStore store = SqliteStore::open(data_directory(opt.data_dir) / "progress.db");
    Engine engine(EngineConfig{opt.seed, 60});
    engine.set_store(&store);
    const Config config = load_config(opt.config);
    DesktopServices services(engine, store.handle(), config);
    OdePhysics physics;
    engine.set_physics(&physics);
    Options window = opt;
    // The stages by their short names; any other name is a scene's own.
    if (window.stage == "medal") window.stage = "MedalGame";
    if (window.stage == "time") window.stage = "TimeGame";
    return run_window(engine, window);
}

}  // namespace sufia
