#pragma once
// The desktop's outside services attached to an engine in one step: house adverts (their
// events delivered from the engine's frame), the local game services in the saved-progress
// database, the URL opener, and the configured identifiers. Detaches itself on destruction,
// so it may be made after the engine and dropped before it.

#include "engine/Engine.h"
#include "runtime/config/Config.h"
#include "runtime/services/DesktopUrlOpener.h"
#include "runtime/services/HouseAdverts.h"
#include "runtime/services/LocalGameServices.h"

namespace sufia {

class DesktopServices {
public:
    // db: the saved-progress database (SqliteStore::handle()).
    DesktopServices(Engine& engine, sqlite3* db, const Config& config);
    ~DesktopServices();
    DesktopServices(const DesktopServices&) = delete;
    DesktopServices& operator=(const DesktopServices&) = delete;

    HouseAdverts adverts;
    LocalGameServices game_services;
    DesktopUrlOpener urls;

private:
    Engine& engine_;
};

}  // namespace sufia
