#pragma once
// The browser's outside services attached to an engine in one step: house adverts, the local
// game services in the saved-progress database, the URL opener (new tabs), and the configured
// identifiers. Detaches itself on destruction.

#include "engine/Engine.h"
#include "runtime/config/Config.h"
#include "runtime/services/HouseAdverts.h"
#include "runtime/services/LocalGameServices.h"
#include "runtime/services/web/WebUrlOpener.h"

namespace sufia {

class WebServices {
public:
    // db: the saved-progress database (SqliteStore::handle()).
    WebServices(Engine& engine, sqlite3* db, const Config& config);
    ~WebServices();
    WebServices(const WebServices&) = delete;
    WebServices& operator=(const WebServices&) = delete;

    HouseAdverts adverts;
    LocalGameServices game_services;
    WebUrlOpener urls;

private:
    Engine& engine_;
};

}  // namespace sufia
