/*
 * Lends the engine pointers to this object's adverts, game services and URL opener, and withdraws
 * them on destruction, so the engine must outlive it.
 */
#include "runtime/services/web/WebServices.h"

namespace sufia {

WebServices::WebServices(Engine& engine, sqlite3* db, const Config& config)
    : game_services(db, LocalGameServices::local_player_name(), config.services.leaderboard_id),
      engine_(engine) {
    engine_.set_service_settings(config.services);
    engine_.set_adverts(&adverts);
    engine_.add_frame_service(&adverts);
    engine_.set_game_services(&game_services);
    engine_.set_url_opener(&urls);
}

WebServices::~WebServices() {
    engine_.remove_frame_service(&adverts);
    // A slot is cleared only while it still points here, so a replacement set later stays.
    if (engine_.adverts() == &adverts) engine_.set_adverts(nullptr);
    if (engine_.game_services() == &game_services) engine_.set_game_services(nullptr);
    if (engine_.url_opener() == &urls) engine_.set_url_opener(nullptr);
}

}  // namespace sufia
