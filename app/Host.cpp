#include "app/Host.h"

#include <cstdio>
#include <filesystem>

#include "app/WindowHost.h"
#include "engine/Engine.h"
#include "runtime/config/Config.h"
#include "runtime/config/SettingsWriter.h"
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
    return run_window(engine, window, config.muted, keep_mute);
}

}  // namespace sufia
