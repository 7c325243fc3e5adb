#pragma once
// A target's outside services attached to an engine in one step: house adverts (their events
// delivered from the engine's frame), the local game services in the saved-progress database,
// the target's URL opener, and the configured identifiers. Detaches itself on destruction, so
// it may be made after the engine and dropped before it.

#include "engine/Engine.h"
#include "runtime/config/Config.h"
#include "runtime/services/HouseAdverts.h"
#include "runtime/services/LocalGameServices.h"

namespace sufia {

template <class UrlOpenerT>
class AttachedServices {
public:
    // db: the saved-progress database (SqliteStore::database()).
    AttachedServices(Engine& engine, Database db, const Config& config)
        : game_services(std::move(db), LocalGameServices::local_player_name(), config.services.leaderboard_id),
          engine_(engine) {
        engine_.set_service_settings(config.services);
        engine_.set_adverts(&adverts);
        engine_.add_frame_service(&adverts);
        engine_.set_game_services(&game_services);
        engine_.set_url_opener(&urls);
    }
    ~AttachedServices() {
        engine_.remove_frame_service(&adverts);
        if (engine_.adverts() == &adverts) engine_.set_adverts(nullptr);
        if (engine_.game_services() == &game_services) engine_.set_game_services(nullptr);
        if (engine_.url_opener() == &urls) engine_.set_url_opener(nullptr);
    }
    AttachedServices(const AttachedServices&) = delete;
    AttachedServices& operator=(const AttachedServices&) = delete;

    HouseAdverts adverts;
    LocalGameServices game_services;
    UrlOpenerT urls;

private:
    Engine& engine_;
};

}  // namespace sufia
